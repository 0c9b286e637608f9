// LayoutRebuilder: runs layout (sizes children first, then places parents first) when something changed.
//
// Layout groups and size fitters keep a fingerprint of what they depend on: their settings, their
// own size and, for each child, whether it is active, its scale, its size and its layout sizes.
// The canvas update (Render phase) and the event system (before hit-testing) compare the
// fingerprints, so adding, removing, activating, scaling or resizing children, or changing a text,
// lays the canvases out again by itself. A layout change outside that (a new setting read
// through code of your own) can ask for a pass with MarkLayoutForRebuild.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class Component;
class RectTransform;

class LayoutRebuilder {
 public:
  /// Lays out the branch under `root` now.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  /// The next canvas update lays every canvas out (`rect` may be null).
  static void MarkLayoutForRebuild(RectTransform* rect);
  /// Lays every root canvas out when something changed since the last pass.
  static void RebuildIfDirty();

  /// Layout controllers join while enabled.
  static void Register(Component* controller);
  static void Unregister(Component* controller);

 private:
  struct Watched {
    Ref<Component> controller;
    uint64_t signature = 0;
  };
  static void Rebuild(RectTransform* root);
  static std::vector<Watched>& Controllers();
  static bool dirty_;
};

}  // namespace engine

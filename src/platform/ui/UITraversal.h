// UITraversal: walks a root canvas's tree in drawing order, carrying what the tree above says.
//
// Drawing, hit-testing and the per-frame placement sync all walk the same way, so what is drawn
// on top is what the pointer hits.
#pragma once
#include <functional>

#include "platform/math/Math.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

class Canvas;
class GameObject;
class RectTransform;

struct UINode {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;  ///< null for plain objects inside a canvas
  Canvas* canvas = nullptr;       ///< the root canvas
  Matrix4 matrix{1.0f};           ///< element space to screen pixels
  Rect localRect;                 ///< the element's rectangle in its own space
  GroupState group;               ///< alpha, interactable and blocking from the groups above
  bool clipped = false;           ///< inside a RectMask2D
  Rect clipRect;                  ///< screen pixels, when clipped
  int order = 0;                  ///< position in drawing order within the canvas
};

class UITraversal {
 public:
  /// Visits the active elements of `root` parents first, siblings in order. Squashed branches
  /// (scale 0 on some axis) are skipped when asked. `visit` returns false to skip the children.
  static void Walk(Canvas* root, bool skipSquashed, const std::function<bool(const UINode&)>& visit);
  static bool HasZeroScale(const GameObject* object);
};

}  // namespace engine

// Canvas: the root of a screen-space interface, drawn over the 3D view.
//
// A root canvas (one with no canvas above it) covers the whole screen. Its rectangle is the
// screen size divided by the scale factor (from a CanvasScaler on the same object, else the
// canvas's own), so designers lay out in canvas units and the canvas scales them to pixels.
// Root canvases draw and take the pointer by sortingOrder, then by creation order: higher
// orders and later canvases are on top. A canvas below another canvas is an ordinary element of
// the outer one (its sortingOrder is not used), except that disabling it hides its branch.
// To make a whole canvas transparent to the pointer, give it a CanvasGroup with blocksRaycasts off.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace engine {

class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  /// The canvas update (layout, then placements into Transforms) runs in the Render phase at
  /// this order, before any drawing.
  static constexpr int kUpdateOrder = -1000;

  Canvas();
  Canvas(const Canvas& other);

  int sortingOrder = 0;

  /// Canvas units to pixels: the CanvasScaler's result when one is enabled here.
  float scaleFactor() const;
  /// The factor used without a CanvasScaler (clamped above zero).
  void SetScaleFactor(float value);
  /// The screen size in canvas units.
  Vector2 canvasSize() const;
  bool isRootCanvas() const;
  /// The outermost canvas at or above this one.
  Canvas* rootCanvas();
  uint64_t creationOrder() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;

  /// Active root canvases in drawing order (bottom first).
  static std::vector<Canvas*> RootCanvases();
  /// Runs layout where something changed and writes every placement into its Transform.
  static void ForceUpdateCanvases();
  /// The screen in pixels, never below 1 x 1.
  static Vector2 ScreenSize();

 private:
  float scaleFactor_ = 1.0f;
  uint64_t serial_;
};

}  // namespace engine

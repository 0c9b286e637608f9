// HeatSlider: a two-value bar. The fill shows the lower value and the handle spans from it up to
// the higher one; the HUD's heat bar of the selected turret is one.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class HeatSlider : public engine::Component {
  ENGINE_COMPONENT(HeatSlider)
 public:
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::RectTransform> handle;

  void UpdateSlider(float value, float value2);

  /// The two values last shown.
  float shownValue() const { return value_; }
  float shownValue2() const { return value2_; }

 private:
  float value_ = 0;
  float value2_ = 0;
};

/// Draws the two values on a fill image and a handle whose horizontal anchors mark the span.
void DrawTwoValueBar(engine::Image* fillImage, engine::RectTransform* handle, float value, float value2);

}  // namespace spacetd

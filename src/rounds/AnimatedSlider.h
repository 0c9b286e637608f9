// AnimatedSlider: a two-value bar that chases its target: each fixed step the quick value moves
// `addSpeed` of the way to the target and the slow one `fillSpeed` of the way to the quick one.
// The campaign spawner shows the spent part of the round's budget on one.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class AnimatedSlider : public engine::Component {
  ENGINE_COMPONENT(AnimatedSlider)
 public:
  /// The target, 0 to 1.
  float value = 0;
  float addSpeed = 0.58f;
  float fillSpeed = 0.05f;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::RectTransform> handle;
  /// The values shown.
  float hFactor = 0, hFactor2 = 0;

  void UpdateSlider(float value, float value2);

  void OnEnable() override;
  void FixedUpdate() override;
};

}  // namespace spacetd

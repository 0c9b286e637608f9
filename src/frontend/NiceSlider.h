// NiceSlider: a bar with a quick level and a slowly trailing one, so that a change of its value
// leaves a visible band between the two for a while.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class NiceSlider : public engine::Component {
  ENGINE_COMPONENT(NiceSlider)
 public:
  /// The fill, showing the lower of the two levels.
  engine::Ref<engine::Image> fillImage;
  /// The band between the two levels.
  engine::Ref<engine::RectTransform> handle;
  float fillSpeed = 0.5f;
  float addSpeed = 5.8f;
  /// Game seconds between updates.
  float updateTime = 0.1f;
  float minValue = 0, maxValue = 1;
  float value = 0.5f;
  float fValue = 0;
  /// The quick and the trailing level, 0..1; both start empty.
  float hFactor = 0;
  float hFactor2 = 0;

  void SetValue(float newValue);
  void UpdateSlider(float h, float h2);
  /// One update of the two levels.
  void Step();

  void OnEnable() override;

 private:
  engine::Routine Run();
};

}  // namespace spacetd

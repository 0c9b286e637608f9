// HeatSlider.
#include "rounds/HeatSlider.h"

#include <algorithm>

namespace spacetd {

// Draws two bar values given in either order: 0.71 and 0.9855 fill the bar to 0.71 and stretch the
// handle from there to 0.9855.
void DrawTwoValueBar(engine::Image* fillImage, engine::RectTransform* handle, float value, float value2) {
  float low = std::min(value, value2);
  float high = std::max(value, value2);
  if (handle) handle->SetAnchors({low, 0}, {high, 1});
  if (fillImage) fillImage->SetFillAmount(low);
}

void HeatSlider::UpdateSlider(float value, float value2) {
  value_ = value;
  value2_ = value2;
  DrawTwoValueBar(fillImage.Get(), handle.Get(), value, value2);
}

}  // namespace spacetd

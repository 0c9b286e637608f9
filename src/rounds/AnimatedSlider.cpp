// AnimatedSlider.
#include "rounds/AnimatedSlider.h"

#include "rounds/HeatSlider.h"

namespace spacetd {

// Drives a shared two-value bar drawer with a quick and a slow value. Enabling snaps both to the
// target, so the bar moves only when value changes afterwards.
void AnimatedSlider::UpdateSlider(float first, float second) {
  DrawTwoValueBar(fillImage.Get(), handle.Get(), first, second);
}

void AnimatedSlider::OnEnable() {
  hFactor = hFactor2 = value;
  UpdateSlider(hFactor, hFactor2);
}

void AnimatedSlider::FixedUpdate() {
  hFactor += addSpeed * (value - hFactor);
  // Chases the hFactor just updated: for a jump from 0 to 1, the first step gives 0.58 and 0.029.
  hFactor2 += fillSpeed * (hFactor - hFactor2);
  UpdateSlider(hFactor, hFactor2);
}

}  // namespace spacetd

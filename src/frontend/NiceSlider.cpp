// NiceSlider.
#include "frontend/NiceSlider.h"

#include <algorithm>

#include "rounds/HeatSlider.h"

namespace spacetd {

// Eases two bar levels towards a clamped value. OnEnable starts a routine that calls Step every
// updateTime seconds, and Step redraws the bar.
void NiceSlider::SetValue(float newValue) { value = std::clamp(newValue, minValue, maxValue); }

void NiceSlider::UpdateSlider(float h, float h2) { DrawTwoValueBar(fillImage.Get(), handle.Get(), h, h2); }

void NiceSlider::Step() {
  fValue = maxValue != minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
  // With the defaults the quick level closes 0.58 of its gap per step and the trailing one 0.05:
  // from 0 towards 0.5 they reach 0.29 and 0.0145.
  if (hFactor != fValue) hFactor += (fValue - hFactor) * addSpeed * updateTime;
  hFactor2 += updateTime * fillSpeed * (hFactor - hFactor2);
  UpdateSlider(hFactor, hFactor2);
}

void NiceSlider::OnEnable() { StartRoutine(Run()); }

engine::Routine NiceSlider::Run() {
  for (;;) {
    Step();
    co_await engine::Wait::Seconds(updateTime);
  }
}

}  // namespace spacetd

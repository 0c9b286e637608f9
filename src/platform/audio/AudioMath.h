// AudioMath: decibel and gain conversions shared by the mixer and the game's volume settings.
#pragma once
#include <cmath>

namespace engine {

namespace AudioMath {

/// Mixer levels at or below this are silence.
inline constexpr float kSilenceDecibels = -80.0f;

/// Linear gain of a level in decibels: 10^(dB / 20); 0 at or below -80 dB.
inline float DecibelsToGain(float decibels) {
  if (decibels <= kSilenceDecibels) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}

/// Level in decibels of a linear gain: 20 log10(gain), -80 for silence.
inline float GainToDecibels(float gain) {
  if (gain <= 0.0f) return kSilenceDecibels;
  const float decibels = 20.0f * std::log10(gain);
  return decibels < kSilenceDecibels ? kSilenceDecibels : decibels;
}

}  // namespace AudioMath

}  // namespace engine

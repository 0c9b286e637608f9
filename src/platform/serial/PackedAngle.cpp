// Angle packing for packets.
#include "platform/serial/PackedAngle.h"

#include <cmath>

namespace engine {

namespace {

// The angle as a whole number of steps of a turn of `steps`, in [0, steps).
uint32_t ToSteps(float degrees, uint32_t steps) {
  if (!std::isfinite(degrees)) return 0;
  double turns = std::fmod(static_cast<double>(degrees), 360.0) / 360.0;
  long long rounded = std::llround(turns * steps);
  long long wrapped = rounded % static_cast<long long>(steps);
  if (wrapped < 0) wrapped += steps;
  return static_cast<uint32_t>(wrapped);
}

}  // namespace

uint8_t PackedAngle::ToByte(float degrees) { return static_cast<uint8_t>(ToSteps(degrees, 256)); }

float PackedAngle::FromByte(uint8_t packed) { return static_cast<float>(packed * (360.0 / 256.0)); }

uint16_t PackedAngle::ToUInt16(float degrees) { return static_cast<uint16_t>(ToSteps(degrees, 65536)); }

float PackedAngle::FromUInt16(uint16_t packed) { return static_cast<float>(packed * (360.0 / 65536.0)); }

}  // namespace engine

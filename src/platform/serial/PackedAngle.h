// Angles in degrees packed into 8 or 16 bits for packets: a full turn is 256 or 65536 steps.
#pragma once
#include <cstdint>

namespace engine {

/// Packing wraps the angle into one turn first, so -90 and 270 pack alike, then rounds to the
/// nearest step: byte = round(angle / 360 * 256) mod 256 (16 bits: 65536 steps). Unpacking gives
/// step * 360 / steps, in [0, 360). The error is at most half a step: 0.70 degrees for a byte,
/// 0.0028 degrees for 16 bits. NaN and infinities pack as 0.
struct PackedAngle {
  static uint8_t ToByte(float degrees);
  static float FromByte(uint8_t packed);
  static uint16_t ToUInt16(float degrees);
  static float FromUInt16(uint16_t packed);
};

}  // namespace engine

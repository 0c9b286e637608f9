// AuroraWire: the byte forms of the co-op voyage's streams, written by one peer and read by the
// others. Every reader checks counts, sizes, templates and ranges against what it expects and
// answers nothing for a message that does not fit, so a bad packet changes nothing.
//
//   ship stream (master):    3 x f32 position | 3 x u16 Euler angles, trunc(a * 65535 / 360)
//                            | i32 station health | u8 heat per seat, in seat order
//   seat stream (owner):     u16 aimed ship id | 3 x f32 aim point | u8 shooting 0/1 | u8 heat
//   indicator (master):      u8: bit 7 shown, bits 0-6 the value in percent (0-100)
//   enemy ships (master):    u16 killed count | u16 killed ids | u16 ship count | per ship:
//                            u16 id | u8 template | u8 health % (0-6), shooting (7)
//                            | 3 x f32 position | [3 x u8 angles, trunc(a * 255 / 360), for
//                            templates that send their rotation]
//
// The station health is an int32 rather than 16 bits: the hull table goes past 32,767.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/Math.h"

namespace spacetd {

struct AuroraWire {
  /// An Euler angle brought into [0, 360) degrees (-10 gives 350).
  static float Positive(float degrees);
  static uint16_t AngleToU16(float degrees);
  static float U16ToAngle(uint16_t packed) { return static_cast<float>(packed) * 360.0f / 65535.0f; }
  static uint8_t AngleToU8(float degrees);
  static float U8ToAngle(uint8_t packed) { return static_cast<float>(packed) * 360.0f / 255.0f; }

  // [SECTION] The shared ship
  struct ShipState {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 angles{0, 0, 0};  ///< degrees, [0, 360)
    int32_t health = 0;
    std::vector<uint8_t> heat;  ///< one byte per seat
  };
  static std::vector<uint8_t> WriteShip(const ShipState& state);
  /// Nothing unless the message holds exactly `seats` heat bytes, a finite position and a
  /// health of 0 or more.
  static std::optional<ShipState> ReadShip(std::span<const uint8_t> bytes, size_t seats);

  // [SECTION] One seat's aim
  static constexpr size_t kSeatBytes = 16;
  struct SeatState {
    uint16_t aimShipId = 65535;
    engine::Vector3 target{0, 0, 0};
    bool shooting = false;
    uint8_t heat = 0;
  };
  static std::vector<uint8_t> WriteSeat(const SeatState& state);
  /// Nothing unless exactly 16 bytes with a finite aim point and a shooting byte of 0 or 1.
  static std::optional<SeatState> ReadSeat(std::span<const uint8_t> bytes);

  // [SECTION] Heat and progress bytes
  /// Bits 0-6 the heat in percent of the capacity (truncated, at most 100), bit 7 overheated.
  static uint8_t HeatByte(float heat, float capacity, bool overheated);
  static bool HeatByteValid(uint8_t value) { return (value & 0x7F) <= 100; }
  static uint8_t IndicatorByte(bool shown, int percent);
  static bool IndicatorShown(uint8_t value) { return (value & 0x80) != 0; }
  static int IndicatorPercent(uint8_t value) { return value & 0x7F; }
  static bool IndicatorValid(uint8_t value) { return (value & 0x7F) <= 100; }

  // [SECTION] The enemy ships
  struct ShipRecord {
    uint16_t id = 0;
    uint8_t prefabId = 0;
    uint8_t health = 100;  ///< percent
    bool shooting = false;
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 angles{0, 0, 0};  ///< degrees; sent only for templates that send rotation
  };
  /// A ship the master saw killed: enough to pay it on a peer that never held its replica
  /// (one made and killed between two lists).
  struct KillRecord {
    uint16_t id = 0;
    uint8_t prefabId = 0;
    engine::Vector3 position{0, 0, 0};
    bool operator==(const KillRecord&) const = default;
  };
  struct ShipList {
    std::vector<KillRecord> killed;
    std::vector<ShipRecord> ships;
  };
  /// What a list is written by and checked against: per template, whether it sends rotation.
  using Templates = std::vector<bool>;
  static constexpr size_t kMaxShips = 1024;
  static std::vector<uint8_t> WriteShips(const ShipList& list, const Templates& syncRotation);
  /// Nothing for counts past the bytes or the cap, a template not in the table (of a ship or a
  /// kill), health above 100, a position that is no number, ship ids out of order, or bytes left
  /// over.
  static std::optional<ShipList> ReadShips(std::span<const uint8_t> bytes, const Templates& syncRotation);
};

}  // namespace spacetd

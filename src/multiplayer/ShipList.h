// ShipList: the enemy ship list of the warp-gate modes as it travels, the network custom type
// 123. One entry per live ship in ascending id order: the id, the gate it came from and its type,
// its health and whether it fires, its position, its rotation for types that send one and a data
// byte for types that have one (bit 0: engines charging). The whole buffer may go as one raw
// DEFLATE stream; both sides must agree on that (the ship manager's setting).
//
// The list goes field by field rather than ship by ship, so that like bytes stand together and
// deflate well, and positions go as 16-bit fixed point, each the step from the ship before it:
// ships of one flock are listed side by side and those steps are short. Little-endian:
//
//   int32 count, then (when count > 0):
//   ids:       u16 the first ship's id; for each later ship a u8 gap from the id before it
//              (1-255), or 0 and the u16 id itself
//   gate/type: count x u8 gate (bits 0-3), type (4-6), rotation flag (7)
//   health:    count x u8 health (0-6), shooting (7)
//   x, y, z:   count x i16 each: the position in 1/32 m from the station (the origin), less that
//              of the ship before it (wrapping at 16 bits), one axis after the other
//   far ships: u16 n; n x (u16 index in the list, ascending; 3 x f32 position): ships more
//              than 1023.97 m from the station on some axis, whose fixed point is clamped
//   angles:    for each ship with the rotation flag, 3 x u8 Euler angles x, y, z times 255/360
//   data:      for each ship whose type sends one, u8 data
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/Math.h"

namespace spacetd {

struct ShipData {
  uint16_t shipId = 0;
  bool syncRotation = false;
  engine::Quaternion rotation = engine::Quat::Identity;
  uint8_t shipType = 0;  ///< 0-7: the ship manager's pool
  uint8_t gateId = 0;    ///< 0-15: the gate in the match's gate list
  uint8_t health = 100;  ///< percent
  bool shooting = false;
  uint8_t data = 0;  ///< bit 0: engines charging
  engine::Vector3 pos{0, 0, 0};
};

/// What a list is written by and checked against: the ship types there are (each sending a data
/// byte or not) and the number of gates.
struct ShipListTables {
  std::vector<bool> syncDataByType;
  size_t gateCount = 0;
};

struct ShipList {
  static constexpr uint8_t kTypeCode = 123;
  /// Positions go in steps of 1/32 m: each coordinate of a ship near the station is off by at
  /// most 1/64 m, a ship's place by at most 2.7 cm.
  static constexpr float kPositionStep = 1.0f / 32.0f;
  /// The largest fixed-point coordinate; a ship past it on some axis goes as a far ship.
  static constexpr int32_t kMaxFixed = 32767;
  /// The fewest bytes a ship takes (gap, gate/type, health, three steps).
  static constexpr size_t kMinShipBytes = 1 + 1 + 1 + 3 * 2;
  /// The most: an escaped id, a far position, angles and data.
  static constexpr size_t kMaxShipBytes = 3 + 1 + 1 + 3 * 2 + (2 + 3 * 4) + 3 + 1;
  /// Most ships a received list may name; the inflated size is capped to match.
  static constexpr int32_t kMaxShips = 2048;
  static constexpr size_t kMaxInflatedBytes = 4 + 1 + 2 + kMaxShips * kMaxShipBytes;
  static constexpr uint8_t kChargingBit = 0x01;

  /// The whole buffer goes compressed; set from the ship manager on every peer.
  static inline bool CompressData = false;

  /// A coordinate in fixed point, clamped to the volume (a coordinate that is no number is 0);
  /// `Within` says whether it needed no clamping.
  static int16_t ToFixed(float metres);
  static bool Within(float metres);
  static float FromFixed(int16_t fixed) { return static_cast<float>(fixed) * kPositionStep; }

  std::vector<ShipData> shipList;

  /// One Euler angle in degrees (0 to 360) as a byte: times 255/360, truncated; 360 gives 255.
  static uint8_t AngleToByte(float degrees);
  static float ByteToAngle(uint8_t packed) { return static_cast<float>(packed) * 360.0f / 255.0f; }

  static std::vector<uint8_t> Serialize(const ShipList& list, const ShipListTables& tables);
  /// Nothing for bytes that do not inflate within the cap, a count that passes the bytes or the
  /// cap, a type or gate past the tables, ids out of order, health above 100, far ships out of
  /// order, past the list or not at a finite place, or bytes left over.
  static std::optional<ShipList> Deserialize(std::span<const uint8_t> bytes, const ShipListTables& tables);
};

/// How often the master sends the list. Every stream tick while lists are small (a match's usual
/// fleet of up to a hundred ships); a fleet whose lists pass the byte budget at that rate has
/// some ticks skipped, so one peer's share of the list stays under the budget, and never waits
/// more than `kMostSkipped` ticks. Mirrors are timed by the gap between the lists that came, so
/// their speed stays right at any rate.
struct ShipListPacing {
  static constexpr double kBytesPerSecond = 8 * 1024;
  static constexpr int kMostSkipped = 4;
  /// Bytes the stream may still send; below zero it waits.
  double credit = 0;
  /// Ticks skipped since the last list went.
  int skipped = 0;
  /// One stream tick at `ticksPerSecond`: whether a list of `bytes` goes now.
  bool Admit(size_t bytes, int ticksPerSecond);
};

}  // namespace spacetd

// ShipList: the enemy ship list of the warp-gate modes as it travels, the network custom type
// 123. One record per live ship in ascending id order: the id, the gate it came from and its
// type, its health and whether it fires, its position, its rotation for types that send one and
// a data byte for types that have one (bit 0: engines charging). The whole buffer may go as one
// raw DEFLATE stream; both sides must agree on that (the ship manager's setting).
//
//   int32 count, then per ship:
//   u16 shipId | u8 gate (bits 0-3), type (4-6), rotation flag (7) | u8 health (0-6), shooting (7)
//   | 3 x f32 position | [3 x u8 angles x, y, z, times 255/360] | [u8 data]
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
  static constexpr size_t kFixedBytes = 16;
  static constexpr size_t kMaxRecordBytes = kFixedBytes + 3 + 1;
  /// Most ships a received list may name; the inflated size is capped to match.
  static constexpr int32_t kMaxShips = 2048;
  static constexpr size_t kMaxInflatedBytes = 4 + kMaxShips * kMaxRecordBytes;
  static constexpr uint8_t kChargingBit = 0x01;

  /// The whole buffer goes compressed; set from the ship manager on every peer.
  static inline bool CompressData = false;
  /// A compressed list's positions keep this many significant bits (of a float's 24), so the
  /// rest of each mantissa is zeros that deflate well: 10 bits err by at most 1/2048 of the
  /// distance from the origin (the station), a hundredth of a unit 20 units out. The fields stay
  /// float32 and readers are unchanged; 24 or more keeps positions exact.
  static inline int CompressedPositionBits = 10;
  /// `value` rounded (half to even) to its `bits` most significant mantissa bits; zero, values
  /// that are not finite and `bits` of 24 or more (or below 1) leave it as it is.
  static float RoundToSignificantBits(float value, int bits);

  std::vector<ShipData> shipList;

  /// One Euler angle in degrees (0 to 360) as a byte: times 255/360, truncated; 360 gives 255.
  static uint8_t AngleToByte(float degrees);
  static float ByteToAngle(uint8_t packed) { return static_cast<float>(packed) * 360.0f / 255.0f; }

  static std::vector<uint8_t> Serialize(const ShipList& list, const ShipListTables& tables);
  /// Nothing for bytes that do not inflate within the cap, a count that passes the bytes or the
  /// cap, a type or gate past the tables, ids out of order, health above 100, a position that is
  /// not finite, or bytes left over.
  static std::optional<ShipList> Deserialize(std::span<const uint8_t> bytes, const ShipListTables& tables);
};

}  // namespace spacetd

// AsteroidWire: the byte form of the asteroid field's stream, written by the master and read by
// every other peer. Little-endian:
//
//   u16 removed count | u16 removed ids | u16 asteroid count | per asteroid:
//   u16 id | u8 template | u8 size | u8 health % | 3 x f32 position
//   | [3 x u8 angles, trunc(a * 255 / 360), for templates that send their rotation]
//
// The removed ids are the asteroids destroyed since the previous message: a peer that drops a
// listed asteroid plays its explosion and pays its bounty. The reader checks every count against
// the bytes and the cap, every template against the table, sizes, health and positions, and the
// ids' order (as serial numbers, so a list across the 16-bit wrap is still in order), and
// answers nothing for a message that does not fit.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/Math.h"

namespace spacetd {

struct AsteroidWire {
  struct Record {
    uint16_t id = 0;
    uint8_t prefabId = 0;
    uint8_t size = 1;
    uint8_t health = 100;  ///< percent
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 angles{0, 0, 0};  ///< degrees; sent only for templates that send rotation
  };
  struct List {
    std::vector<uint16_t> removed;
    std::vector<Record> asteroids;
  };
  /// Per template, whether it sends its rotation.
  using Templates = std::vector<bool>;
  /// At most this many ids and records in one message: 1024 records with rotation are 21 KB.
  static constexpr size_t kMaxRecords = 1024;
  static constexpr size_t kRecordBytes = 17;

  /// Writes at most kMaxRecords of each list; the caller keeps what did not fit.
  static std::vector<uint8_t> Write(const List& list, const Templates& syncRotation);
  static std::optional<List> Read(std::span<const uint8_t> bytes, const Templates& syncRotation);
};

}  // namespace spacetd

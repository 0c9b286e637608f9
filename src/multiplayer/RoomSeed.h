// RoomSeed: the seed every player of a room derives alike from its name, for what must come out
// the same on every peer without being sent (the warp-gate ring, the co-op nebula colour): the sum
// of the low 8 bits of each character's code (UTF-16 code units, as names are typed).
#pragma once
#include <cstdint>
#include <string_view>

namespace spacetd {

struct RoomSeed {
  /// The seed of a UTF-8 room name; bytes that are not UTF-8 count as one character each.
  static int32_t FromName(std::string_view utf8);
  /// The seed of the room this client is in; 0 outside a room.
  static int32_t Current();
};

}  // namespace spacetd

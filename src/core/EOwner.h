// EOwner: the type of a ship, which also names the side that dealt a hit.
#pragma once
#include <cstdint>

namespace spacetd {

enum class EOwner : uint8_t {
  Player = 0,
  Fighter = 1,
  Frigate = 2,
  Cruiser = 3,
  Carrier = 4,
  Suicider = 5,
  Boss = 6,
  Dropship = 7,
  Worm = 8,
};

}  // namespace spacetd

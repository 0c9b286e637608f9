// EDynSpawnPosition and ESpawnSubPos: how a wave's ships are laid out in the spawn box, and how
// the layout flips from one ship to the next.
#pragma once
#include <cstdint>

namespace spacetd {

enum class EDynSpawnPosition : uint8_t { Horizontal = 0, Vertical = 1, Diagonal = 2, Random = 3, Same = 4 };

enum class ESpawnSubPos : uint8_t { none = 0, invertX = 1, invertY = 2, invertXY = 3 };

}  // namespace spacetd

// EDamageType: what kind of hit a combatant takes.
#pragma once
#include <cstdint>

namespace spacetd {

enum class EDamageType : uint8_t { Hit = 0, Explosion = 1, Nuclear = 2 };

}  // namespace spacetd

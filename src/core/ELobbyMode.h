// ELobbyMode: the multiplayer modes a room plays, by their wire number.
#pragma once
#include <cstdint>

namespace spacetd {

enum class ELobbyMode : uint8_t { None = 0, WarpGates_2 = 1, WarpGates_3 = 2, StationFight = 3, RuzeRidiva = 4 };

}  // namespace spacetd

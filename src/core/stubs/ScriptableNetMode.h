// ScriptableNetMode: stand-in for a multiplayer mode's designer asset until the match lands; the
// leaderboards read only its lobby mode and its shown name.
#pragma once
#include <string>

#include "core/stubs/LobbyManager.h"

namespace spacetd {

struct ScriptableNetMode {
  ELobbyMode lobbyMode = ELobbyMode::None;
  std::string modeName;
  const std::string& GetModeName() const { return modeName; }
};

}  // namespace spacetd

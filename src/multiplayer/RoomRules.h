// RoomRules: who may send what in a room of each mode. The room server refuses the listed room
// properties from anyone but the master, and the listed remote calls from anyone but the master
// or the client controlling the call's object. Modes differ: in the warp-gate modes only a
// turret's owner changes, reskins, syncs or upgrades it, while in the co-op voyage every player
// sends "Upg" on the shared ship that the master owns.
#pragma once
#include <string>
#include <vector>

#include "core/ELobbyMode.h"

namespace spacetd {

struct RoomRules {
  std::vector<std::string> masterOnlyProperties;
  std::vector<std::string> masterOnlyCalls;
  std::vector<std::string> ownerOnlyCalls;

  /// The rules of a room of `mode`; a mode without rules of its own gets those every room has.
  static RoomRules For(ELobbyMode mode);
};

}  // namespace spacetd

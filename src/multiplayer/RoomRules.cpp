// RoomRules.
#include "multiplayer/RoomRules.h"

namespace spacetd {

namespace {

/// Every room: only the master decides the mode, the bots, the start and the start time, ends
/// the match and announces the bots in the room screen's chat.
RoomRules Common() {
  RoomRules rules;
  rules.masterOnlyProperties = {"m", "bots", "start", "StartTime"};
  rules.masterOnlyCalls = {"RPC_End", "MyCmd"};
  return rules;
}

void Add(std::vector<std::string>& list, std::initializer_list<const char*> names) {
  list.insert(list.end(), names.begin(), names.end());
}

}  // namespace

RoomRules RoomRules::For(ELobbyMode mode) {
  RoomRules rules = Common();
  switch (mode) {
    case ELobbyMode::WarpGates_2:
    case ELobbyMode::WarpGates_3:
    case ELobbyMode::StationFight:
      // The bots (and their feed lines) run on the master; a turret is its owner's (a bot's
      // is the master's). "StUpg" stays open: every player upgrades the master's station.
      Add(rules.masterOnlyCalls, {"Con", "Dis"});
      Add(rules.ownerOnlyCalls, {"Change", "Upg", "Skn", "SkinBot", "Sync"});
      break;
    case ELobbyMode::RuzeRidiva:
      // The master runs the voyage: its steps, the sky, speeches, rescues, the boss, the seat
      // grants and the crew bots. A seat request is made by the claim object's owner. "Upg" and
      // "StUpg" stay open: every player upgrades its seat and the ship, which the master owns.
      Add(rules.masterOnlyProperties, {"envId", "envTime", "skyTime"});
      Add(rules.masterOnlyCalls,
          {"Con", "Dis", "Spch", "SvdCrw", "MdlExp", "Charge", "Boss", "SetTur", "SetBot", "RelBot", "Txt", "UpgLv"});
      Add(rules.ownerOnlyCalls, {"ReqTur"});
      break;
    case ELobbyMode::None:
      break;
  }
  return rules;
}

}  // namespace spacetd

// Which mode the scene plays, told by what exists: a multiplayer match when the match hub is
// there, survival when a difficulty profile is selected, the second campaign when its controller
// is there, otherwise the first campaign.
#pragma once
#include "campaign2/Campaign2.h"
#include "rounds/DynamicSpawner.h"
#include "multiplayer/LobbyManager.h"

namespace spacetd {

inline bool IsFirstCampaign() {
  return !DynamicSpawner::IsSurvival() && !LobbyManager::Instance() && !Campaign2::Instance();
}

}  // namespace spacetd

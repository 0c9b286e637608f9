// NetModeSettings and PlainMatchSettings.
#include "multiplayer/NetModeSettings.h"

#include "rounds/PlayerController.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSettings.h"

namespace spacetd {

namespace {
// Turns the match hub's calls into starting money, bots for free places and the end of a plain
// match. Money, spots and the bot switch are static, so each step here changes state shared with
// the rest of the game. Only the master adds bots, creates the scoreboard and ends the match, and
// EndMatch works only once that scoreboard exists.
const engine::NetRoom* Room() { return Network::HasClient() ? Network::Client().CurrentRoom() : nullptr; }
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }
}  // namespace

void NetModeSettings::UpgradeTurret(uint8_t upgradeIndex) {
  class UpgradeTurret* turret = LobbyManager::SelectedTurret.Get();
  if (!turret) return;
  if (auto* view = turret->gameObject()->GetComponentInParent<NetView>(true))
    Network::Client().Rpc(view->ViewId(), "Upg", engine::ERpcTarget::AllBuffered, {upgradeIndex});
}

void NetModeSettings::UpgradeStation(uint8_t upgradeIndex) { NetStation::Upgrade(upgradeIndex); }

// Late means the count-down has run out on the server's clock: with a start at 100 and 5 seconds
// to count, 104 leaves 1 and is in time, while 105 leaves 0 and is late. A room without a start
// time counts as in time.
bool NetModeSettings::IsLateArrival(float countdownTime) {
  const engine::NetRoom* room = Room();
  if (!room || Network::Client().IsMasterClient()) return false;
  auto it = room->properties.find(LobbyManager::START_TIME);
  if (it == room->properties.end()) return false;
  return countdownTime + it->second.AsFloat() - Network::ServerTimeF() <= 0;
}

void NetModeSettings::Initialize() {
  LobbyManager* hub = LobbyManager::Instance();
  bool late = IsLateArrival(hub ? hub->countdownTime : 5.0f);
  PlayerController::Credits = late ? 0 : Credits;
  PlayerController::Crystals = late ? 0 : Crystals;
  if (skyboxMaterial) engine::RenderSettings::skybox = skyboxMaterial;
}

void NetModeSettings::CheckAndActivateBots() {
  const engine::NetRoom* room = Room();
  if (!room || !Network::Client().IsMasterClient()) return;
  auto it = room->properties.find("bots");
  if (it == room->properties.end()) return;
  IneBot::botsAllowed = it->second.AsBool();
  LobbyManager* hub = LobbyManager::Instance();
  IneBot* botTemplate = bot.Get();
  if (!IneBot::botsAllowed || !botTemplate || !hub) return;
  int players = static_cast<int>(room->players.size());
  // Indexes continue from the player count: 2 players in a room for 4 get bots 2 and 3, and a full
  // room gets none.
  for (int index = players; index < room->maxPlayers; ++index) hub->RegisterBot(*botTemplate, index);
}

void NetModeSettings::PlayersAreReady() { IneBot::botsAllowed = false; }

void PlainMatchSettings::Initialize() {
  NetModeSettings::Initialize();
  // The list is static, so spots of an earlier match would otherwise stay in front of the new
  // ones.
  LobbyManager::AllSpots.clear();
  if (engine::GameObject* spots = stationSpots.Get())
    for (int i = 0; i < spots->transform().childCount(); ++i) LobbyManager::AllSpots.push_back(spots->transform().GetChild(i));
}

void PlainMatchSettings::PlayersAreReady() {
  // Must run before CheckAndActivateBots: it clears the bot switch, which the master then sets
  // again from the room's property.
  NetModeSettings::PlayersAreReady();
  CheckAndActivateBots();
  if (LobbyManager* hub = LobbyManager::Instance()) hub->MountStartTurret(0);
  if (IsMaster() && !NetScores::Instance()) Network::Client().Instantiate(NetScores::kTemplate, {}, {});
}

void PlainMatchSettings::EndMatch() {
  if (ended || !IsMaster()) return;
  NetScores* scores = NetScores::Instance();
  if (!scores) return;
  // Set only after the board was found, so a call that came too early can be repeated.
  ended = true;
  for (MatchStats& record : scores->List()) record.victory = true;
  scores->FinishGame();
}

}  // namespace spacetd

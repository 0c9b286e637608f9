// WarpGatesSettings.
#include "multiplayer/WarpGatesSettings.h"

#include <algorithm>

#include "core/SmartCamera.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/Network.h"
#include "multiplayer/SpotNumber.h"
#include "multiplayer/WarpGatesSpawner.h"
#include "platform/engine/Log.h"

namespace spacetd {

namespace {
// Sets up, starts and ends a match in which the players share one station. Initialize mounts the
// station model and works out which spots belong to this player, PlayersAreReady creates the
// network objects and the start turret, and StartGame hands over to the spawner. Both endings meet
// in Finish: the spawner's director calls Victory, and the station's destroyed event leads to
// defeat on the master. The spot lists live as statics on LobbyManager, so MountStation has to
// fill them before the later steps read them.
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }
}  // namespace

WarpGatesSettings::WarpGatesSettings() {
  spotsPerPlayer = 1;
  Credits = 5000;
  Crystals = 500;
  shop = turretUpgrades = stationUpgrades = showSwitchTurret = inventory = allowSkins = true;
}

void WarpGatesSettings::OnEnable() {
  // The handler captures this, so the id is kept for OnDisable to remove it before the component
  // can go away.
  stationSubscription_ = Station::OnDestroyed.Subscribe([this](Station* station) { OnStationDestroyed(station); }, this);
}

void WarpGatesSettings::OnDisable() { Station::OnDestroyed.Unsubscribe(stationSubscription_); }

void WarpGatesSettings::Initialize() {
  NetModeSettings::Initialize();
  // Cleared here so that a new match can end again; Finish refuses to run while it is set.
  endTriggered = false;
  if (stationPrefab) MountStation();
  SmartCamera::CameraPosition = engine::Vector3(0, 5, 0);
  // One empty slot per own spot, and at least one even if spotsPerPlayer is zero or negative.
  LobbyManager::PlayerTurrets.assign(static_cast<size_t>(std::max(1, spotsPerPlayer)), nullptr);
  if (!spawner) spawner = GetComponent<WarpGatesSpawner>();
  gameObject()->SetActive(true);
}

void WarpGatesSettings::MountStation() {
  LobbyManager* hub = LobbyManager::Instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  if (!station) return;
  // The previous setup goes before its replacement is mounted, so the hub's station carries one
  // model and one set of spots.
  if (StationSetup* old = hub->stationSetup.Get()) engine::Destroy(old->gameObject());
  engine::GameObject* copy = engine::Instantiate(stationPrefab.Get(), station->transform(), false);
  copy->transform().SetLocalPosition({0, 0, 0});
  StationSetup* setup = copy->GetComponentInChildren<StationSetup>(true);
  hub->stationSetup = setup;
  int players = netMode ? netMode->maxPlayers : 2;
  if (setup) setup->InitMultiplayer(players);
  // Only the master's copy can die; the others are immortal, so the defeat is decided in one
  // place.
  station->isImmortal = !IsMaster();
  // A model without a StationSetup leaves this list empty, and PlayerSpots then stays empty too.
  LobbyManager::AllSpots = setup ? setup->listSpots : std::vector<engine::Ref<engine::Transform>>{};
  LobbyManager::PlayerSpots.clear();
  int spots = std::max(1, spotsPerPlayer);
  for (int i = 0; i < spots; ++i) {
    // Each player owns a consecutive block of spots. With 2 spots per player, PlayerIndex 1 gets 2
    // * 1 + 0 = 2 and 2 * 1 + 1 = 3. Indices past the end of the model's list are dropped by the
    // check below.
    size_t global = static_cast<size_t>(spots * hub->PlayerIndex + i);
    if (global < LobbyManager::AllSpots.size()) LobbyManager::PlayerSpots.push_back(LobbyManager::AllSpots[global]);
  }
  LobbyManager::EnemyTargets = LobbyManager::PlayerSpots;
  copy->SetActive(true);
}

void WarpGatesSettings::PlayersAreReady() {
  NetModeSettings::PlayersAreReady();
  LobbyManager* hub = LobbyManager::Instance();
  // Network objects are made by the master alone, so the room gets one of each instead of one per
  // player.
  if (IsMaster()) {
    engine::NetClient& client = Network::Client();
    client.Instantiate(netStation, {}, {});
    client.Instantiate(gatesCarrier, {}, {});
    client.Instantiate(ammoManagerPrefab, {}, {});
    if (!NetScores::Instance()) client.Instantiate(netScores, {}, {});
  }
  _netScores = NetScores::Instance();
  // The place may have moved off a taken one since the station was mounted.
  LobbyManager::EnemyTargets = LobbyManager::PlayerSpots;
  // Index 0 is the fallback when there is no library or startTurret names no turret in it.
  int turret = 0;
  if (TurretLibrary* library = TurretLibrary::Instance())
    if (class UpgradeTurret* wanted = library->GetTurretByName(startTurret)) {
      const auto& list = library->turretList;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == wanted) turret = static_cast<int>(i);
    }
  if (hub) hub->MountStartTurret(turret);
  // Called on every player, but Init itself returns at once unless this is the master.
  if (WarpGatesSpawner* gates = spawner.Get()) gates->Init();
  CheckAndActivateBots();
  if (SmartCamera* camera = SmartCamera::Instance(); camera && !LobbyManager::PlayerSpots.empty())
    if (engine::Transform* first = LobbyManager::PlayerSpots.front().Get()) camera->LookHorizontalAt(first->rotation());
}

void WarpGatesSettings::StartGame() {
  if (WarpGatesSpawner* gates = spawner.Get()) gates->StartGame();
  // The player sees which spots of the shared station are its own.
  for (const auto& own : LobbyManager::PlayerSpots)
    if (engine::Transform* spot = own.Get())
      if (SpotNumber* number = spot->gameObject()->GetComponent<SpotNumber>()) number->SetVisibility(true);
}

void WarpGatesSettings::Finish(bool victory) {
  // The first result stands: a station lost after a victory, or the reverse, changes nothing.
  if (endTriggered) return;
  NetScores* scores = NetScores::Instance();
  if (!scores) {
    engine::Log::Warning("match: the end came before the scoreboard");
    // Returning before endTriggered is set leaves the match open, so a later call can still end
    // it.
    return;
  }
  endTriggered = true;
  // All players win or lose together, and the result must be in every record before FinishGame
  // runs.
  for (MatchStats& record : scores->List()) record.victory = victory;
  engine::Log::Info(std::string("match: the master ends the match in ") + (victory ? "victory" : "defeat"));
  scores->FinishGame();
}

void WarpGatesSettings::Victory() { Finish(true); }

void WarpGatesSettings::OnStationDestroyed(Station*) {
  if (IsMaster()) Finish(false);
}

}  // namespace spacetd

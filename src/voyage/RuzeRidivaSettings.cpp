// RuzeRidivaSettings.
#include "voyage/RuzeRidivaSettings.h"

#include "core/BattleHub.h"
#include "core/SmartCamera.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "voyage/AuroraBot.h"
#include "voyage/AvatarWindow.h"
#include "voyage/NetAurora.h"
#include "voyage/NetIndicator.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/PlayerShip.h"

namespace spacetd {

namespace {
// Carries a voyage match from mounting the shared ship to handing the result to NetScores, with
// the room's master deciding the bots and the end. Initialize mounts the ship and then makes the
// network objects; PlayersAreReady follows with the bots and the scoreboard that Finish needs.
// While the component is enabled, its subscriptions feed in joins, leaves, hull changes and
// destruction. MasterSetDefeat and Victory share _endTriggered, so whichever comes first settles
// the result until Initialize clears it. Outside a room IsMaster is false and Room gives no
// properties to read.
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }
const engine::NetRoom* Room() { return Network::HasClient() ? Network::Client().CurrentRoom() : nullptr; }
}  // namespace

RuzeRidivaSettings::RuzeRidivaSettings() {
  lobbyMode = ELobbyMode::RuzeRidiva;
  spotsPerPlayer = 1;
  showAuroraMap = true;
  showCommanders = true;
  inventory = false;
  shop = false;
}

NetShipPlayer* RuzeRidivaSettings::Player() const { return NetShipPlayer::Local(); }

void RuzeRidivaSettings::OnEnable() {
  stationSubscription_ = Station::OnDestroyed.Subscribe([this](Station* station) { OnStationDestroyed(station); }, this);
  joinSubscription_ = LobbyManager::OnPlayerConnected.Subscribe([this](const engine::NetPlayer&) { OnPlayerJoined(); }, this);
  leaveSubscription_ = LobbyManager::OnPlayerDisconnected.Subscribe([this](const engine::NetPlayer&) { OnPlayerLeft(); }, this);
  if (LobbyManager* hub = LobbyManager::Instance())
    if (Station* station = hub->station.Get()) {
      // The watched station is remembered because OnDisable must unsubscribe from this same
      // object, whatever the hub holds by then.
      watched_ = station;
      healthSubscription_ = station->OnHealthChanged.Subscribe([this](ZHealth*, float factor) { OnHealth(factor); }, this);
    }
}

void RuzeRidivaSettings::OnDisable() {
  Station::OnDestroyed.Unsubscribe(stationSubscription_);
  LobbyManager::OnPlayerConnected.Unsubscribe(joinSubscription_);
  LobbyManager::OnPlayerDisconnected.Unsubscribe(leaveSubscription_);
  if (ZHealth* health = watched_.Get()) health->OnHealthChanged.Unsubscribe(healthSubscription_);
  watched_ = nullptr;
}

// [SECTION] Upgrades

void RuzeRidivaSettings::UpgradeTurret(uint8_t upgradeIndex) {
  // Nothing is applied locally here: the level changes through the call on the NetAurora view,
  // which goes to this peer as well. It is buffered, so a peer that joins later receives it too.
  // Without the ship's network object the request is dropped, not queued.
  NetAurora* aurora = NetAurora::Instance();
  if (!aurora || !aurora->View || !Network::HasClient()) return;
  NetShipPlayer* player = Player();
  // A peer with no seat object still sends the call, carrying kNoSeat in place of a seat index.
  uint8_t seat = player ? player->MySpotIndex() : NetShipPlayer::kNoSeat;
  Network::Client().Rpc(aurora->View->ViewId(), NetAurora::kUpgradeMethod, engine::ERpcTarget::AllBuffered, {seat, upgradeIndex});
}

void RuzeRidivaSettings::UpgradeStation(uint8_t upgradeIndex) {
  NetAurora* aurora = NetAurora::Instance();
  if (!aurora || !aurora->View || !Network::HasClient()) return;
  Network::Client().Rpc(aurora->View->ViewId(), NetAurora::kStationUpgradeMethod, engine::ERpcTarget::AllBuffered, {upgradeIndex});
}

// [SECTION] The match start

void RuzeRidivaSettings::Initialize() {
  NetModeSettings::Initialize();
  if (SmartCamera* camera = SmartCamera::Instance()) camera->camHeight = camHeight;
  _endTriggered = false;
  if (AvatarWindow* window = avatarWindow.Get()) window->AutoOpen();
  // The ship is mounted before the network objects are made, so hub->stationSetup and _playerShip
  // already point at it when those objects start.
  MountShip(playerShip.Get());
  if (Network::HasClient() && Network::Client().InRoom()) {
    // Each peer makes its own seat object, while the two shared objects below come from the master
    // alone; made by every peer, they would exist once per player. The -1 travels as the object's
    // instantiation data.
    Network::Client().Instantiate(NetShipPlayer::kTemplate, {}, {}, 0, {int32_t(-1)});
    if (IsMaster()) {
      Network::Client().Instantiate(NetAurora::kTemplate, {}, {});
      Network::Client().Instantiate(NetIndicator::kTemplate, {}, {});
    }
  }
  isDied = is15 = is50 = false;
  gameObject()->SetActive(true);
}

void RuzeRidivaSettings::MountShip(engine::GameObject* shipPrefab) {
  LobbyManager* hub = LobbyManager::Instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  if (!station || !shipPrefab) {
    engine::Log::Error("voyage: no station or no ship to mount");
    return;
  }
  // The old layout goes before the new one takes its place in hub->stationSetup; after that
  // assignment the hub would no longer lead to it.
  if (StationSetup* old = hub->stationSetup.Get()) engine::Destroy(old->gameObject());
  engine::GameObject* copy = engine::Instantiate(shipPrefab, station->transform(), false);
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->name = shipPrefab->name;
  _playerShip = copy->GetComponent<PlayerShip>();
  hub->stationSetup = _playerShip.Get();
  BattleHub::ShooterTransform = &copy->transform();
  if (SmartCamera* camera = SmartCamera::Instance()) camera->AssignTurret(&copy->transform(), nullptr);
  // Only the master's station takes damage; the others take the health from the ship's stream.
  station->isImmortal = !IsMaster();
  // Activation comes last, once the hub, BattleHub::ShooterTransform and the camera refer to the
  // copy, so code that runs on activation can already reach the ship through them.
  copy->SetActive(true);
}

void RuzeRidivaSettings::PlayersAreReady() {
  NetModeSettings::PlayersAreReady();
  CheckAndActivateBots();
  // The existence test keeps a repeated call, or a master who took over a running match, from
  // adding a second scoreboard.
  if (IsMaster() && !NetScores::Instance()) Network::Client().Instantiate(NetScores::kTemplate, {}, {});
}

// [SECTION] Bots

void RuzeRidivaSettings::RegisterCrewBot(int botIndex) {
  LobbyManager* hub = LobbyManager::Instance();
  IneBot* botTemplate = bot.Get();
  // Indices from 0 to kBotNames - 1 have a built-in name; others are refused before the hub makes
  // a bot.
  if (!hub || !botTemplate || botIndex < 0 || botIndex >= kBotNames) return;
  IneBot* made = hub->RegisterBot(*botTemplate, botIndex);
  if (!made) return;
  // The crew's bots are named by their own index.
  made->stats.nickName = MatchStats::BotName(botIndex);
  made->gameObject()->name = "Bot " + made->stats.nickName;
  // The hub's last record is taken as that of the bot just registered, so this must directly
  // follow RegisterBot. It keeps the listed name equal to the bot's own.
  if (!hub->listBots.empty()) hub->listBots.back().nickName = made->stats.nickName;
  // A crew bot makes its own seat object as it starts (AuroraBot).
  if (!dynamic_cast<AuroraBot*>(made)) engine::Log::Warning("voyage: the bot template is no crew bot; it takes no seat");
}

void RuzeRidivaSettings::CheckAndActivateBots() {
  const engine::NetRoom* room = Room();
  if (!room || !IsMaster()) return;
  auto it = room->properties.find("bots");
  if (it == room->properties.end()) return;
  // The room's setting is stored before the early return below, because the join and leave
  // handlers read botsAllowed later.
  IneBot::botsAllowed = it->second.AsBool();
  LobbyManager* hub = LobbyManager::Instance();
  // Bots are added just to an empty list, so calling this again does not fill the places twice.
  if (!IneBot::botsAllowed || !bot || !hub || !hub->listIneBots.empty()) return;
  // With 4 places and 2 active players, free is 2 and bots 0 and 1 are made. With 1 place taken of
  // 6, free is 5 but the name limit stops the loop at 3. A full room gives 0 and no bots.
  int free = room->maxPlayers - room->ActivePlayerCount();
  for (int i = 0; i < free && i < kBotNames; ++i) RegisterCrewBot(i);
}

void RuzeRidivaSettings::OnPlayerJoined() {
  // The levels are sent whether or not bots are allowed, hence before the bot checks.
  if (IsMaster())
    if (NetAurora* aurora = NetAurora::Instance()) aurora->SendLevels();
  LobbyManager* hub = LobbyManager::Instance();
  if (!IsMaster() || !IneBot::botsAllowed || !hub) return;
  if (IneBot* active = hub->GetActiveBot()) {
    // The bot is suspended, not removed, so OnPlayerLeft can resume it when a place falls free
    // again.
    active->SetSuspended(true);
    engine::Log::Info("voyage: bot " + active->stats.nickName + " is suspended for a joining player");
  }
}

void RuzeRidivaSettings::OnPlayerLeft() {
  LobbyManager* hub = LobbyManager::Instance();
  if (!IsMaster() || !IneBot::botsAllowed || !hub) return;
  // A suspended bot is preferred over a new one; a new one is made just when none is waiting.
  if (IneBot* waiting = hub->GetInactiveBot()) {
    waiting->SetSuspended(false);
    engine::Log::Info("voyage: bot " + waiting->stats.nickName + " resumes");
    return;
  }
  // The list size serves as the next bot index: with two bots listed the third gets index 2, and
  // with three listed no more are made.
  int next = static_cast<int>(hub->listIneBots.size());
  if (next < kBotNames) RegisterCrewBot(next);
}

// [SECTION] Warnings and the end

void RuzeRidivaSettings::OnHealth(float factor) {
  NetAurora* aurora = NetAurora::Instance();
  // Zero health is left to OnStationDestroyed, which has its own speech. Returning when there is
  // no NetAurora leaves the flags unset, so the warning can still play at a later change.
  if (factor <= 0 || !aurora) return;
  // The lower limit is tested first. A hull falling from 0.6 to 0.4 and then 0.1 gives both
  // warnings, but one falling straight to 0.1 gives the low one alone: is15 then also blocks the
  // half-hull line, even if repairs bring the hull back to 0.3.
  if (factor < 0.15f && !is15) {
    aurora->PlayDirect(kSpeechLowHull);
    is15 = true;
  } else if (factor < 0.5f && !is50 && !is15) {
    aurora->PlayDirect(kSpeechHalfHull);
    is50 = true;
  }
}

void RuzeRidivaSettings::OnStationDestroyed(Station* station) {
  LobbyManager* hub = LobbyManager::Instance();
  // isDied guards the speech alone. The speech plays on the peer that sees the destruction, while
  // the defeat below is the master's.
  if (hub && station == hub->station.Get() && NetAurora::Instance() && !isDied) {
    NetAurora::Instance()->PlayDirect(kSpeechDestroyed);
    isDied = true;
  }
  if (IsMaster()) MasterSetDefeat();
}

void RuzeRidivaSettings::MasterSetDefeat() {
  // This method does not test for the master itself, so the caller must; Victory does its own
  // test. Setting the flag before the delay means a victory reached during those three seconds is
  // refused.
  if (_endTriggered) return;
  _endTriggered = true;
  ++endsStarted;
  if (LobbyManager* hub = LobbyManager::Instance()) hub->SetGameOver();
  engine::Log::Info("voyage: the ship is lost; the defeat follows in 3 s");
  StartRoutine(EndRoutine(false));
}

engine::Routine RuzeRidivaSettings::EndRoutine(bool victory) {
  co_await engine::Wait::Seconds(kDefeatDelay);
  Finish(victory);
}

void RuzeRidivaSettings::Finish(bool victory) {
  NetScores* scores = NetScores::Instance();
  if (!scores) {
    engine::Log::Warning("voyage: the end came before the scoreboard");
    return;
  }
  // The result is written into every record before FinishGame, which must find the records already
  // marked.
  for (MatchStats& record : scores->List()) record.victory = victory;
  engine::Log::Info(std::string("voyage: the master ends the voyage in ") + (victory ? "victory" : "defeat"));
  scores->FinishGame();
}

void RuzeRidivaSettings::Victory() {
  if (_endTriggered || !IsMaster()) return;
  _endTriggered = true;
  ++endsStarted;
  // A victory finishes at once, without the delay that EndRoutine gives a defeat.
  Finish(true);
}

}  // namespace spacetd

// LobbyManager: the match hub.
#include "multiplayer/LobbyManager.h"

#include <algorithm>
#include <cmath>

#include "core/StationSetup.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "frontend/SettingsFlat.h"
#include "leaderboards/DreamloScores.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/Network.h"
#include "multiplayer/ReconnectWindow.h"
#include "multiplayer/ShipManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"

namespace spacetd {

const ScriptableNetMode* LobbyManager::Mode = nullptr;
NetModeSettings* LobbyManager::ModeSettings = nullptr;
bool LobbyManager::GameOver = false;
std::vector<engine::Ref<engine::Transform>> LobbyManager::PlayerSpots;
int LobbyManager::CurrentTurretIndex = 0;

engine::Event<> LobbyManager::OnUpdateUI;
engine::Event<> LobbyManager::OnReconnect;
engine::Event<> LobbyManager::OnJoinRoomOk;
engine::Event<engine::EDisconnectCause> LobbyManager::OnReconnectFail;
engine::Event<int, const std::string&> LobbyManager::OnJoinRoomFail;
engine::Event<const engine::NetProperties&> LobbyManager::OnPropsUpdate;
engine::Event<> LobbyManager::OnPlayersReady;
engine::Event<const engine::NetPlayer&> LobbyManager::OnPlayerConnected;
engine::Event<const engine::NetPlayer&> LobbyManager::OnPlayerDisconnected;

namespace {

const engine::NetRoom* Room() {
  if (!Network::HasClient()) return nullptr;
  return Network::Client().CurrentRoom();
}

int LocalActor() { return Network::HasClient() ? Network::Client().LocalActorNumber() : 0; }

std::string FormatSeconds(const std::string& format, float seconds) {
  std::string text = format;
  size_t at = text.find("{0}");
  std::string value = std::to_string(static_cast<int>(std::lround(seconds)));
  if (at != std::string::npos) text.replace(at, 3, value);
  return text;
}

void LoadMenu() {
  if (!DarkLoader::CurrentFader()) DarkLoader::Fade(LobbyManager::NameFromIndex(0), true, 0);
}

}  // namespace

void MatchTurret::Start() {
  if (LobbyManager* hub = LobbyManager::Instance()) hub->OnSpotClaimed(globalSpot, isBot, ownerActor);
}

void LobbyManager::ResetStatics() {
  GameOver = false;
  ModeSettings = nullptr;
  Mode = nullptr;
  AllSpots.clear();
  PlayerSpots.clear();
  PlayerTurrets.clear();
  SelectedTurret = nullptr;
  SelectedWeapon = nullptr;
  LobbyMode = ELobbyMode::None;
  CurrentTurretIndex = 0;
  ScoresMultiplier = 1;
}

void LobbyManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  isForcedToQuit = false;
  if (DreamloScores* boards = dreamloScores.Get()) boards->InitDreamlo();
  ResetStatics();
  SettingsFlat::InitLoad();
  if (!stationSetup) {
    if (Station* body = station.Get()) stationSetup = body->gameObject()->GetComponentInChildren<StationSetup>(true);
  }
  if (Room()) {
    FindModeFromRoom();
    masterActorId = Room()->masterActor;
    meIsMaster = masterActorId == LocalActor();
  } else {
    Mode = defaultTestMode;
  }
  LobbyMode = Mode ? Mode->lobbyMode : ELobbyMode::None;
  PlayerIndex = GetMySpots();
  NetController::Init();
  if (NetController* controller = NetController::Instance()) ModeSettings = controller->GetSettings(LobbyMode);
  if (ModeSettings) ModeSettings->Initialize();
  if (const engine::NetRoom* room = Room()) {
    auto it = room->properties.find(START_TIME);
    if (it != room->properties.end() && it->second.Get<float>()) {
      // Counted in already: the match starts on this player's first frame, once the room's
      // objects have arrived.
      isTimerRunning = true;
      gameStarted = true;
      startTime = it->second.AsFloat();
      lateStart_ = true;
    }
  }
}

ShipManager* LobbyManager::GetShipManager() const { return ShipManager::Instance(); }

// The selected weapon's heat goes to the match's heat bar and to the other players.
void LobbyManager::HeatChanged(float heat, float heat2) {
  if (NetController* net = NetController::Instance()) net->DoHeatUpdate(heat, heat2);
}

void LobbyManager::FindModeFromRoom() {
  int m = 0;
  auto it = Room()->properties.find("m");
  if (it != Room()->properties.end()) m = it->second.AsInt32();
  Mode = nullptr;
  for (const ScriptableNetMode* mode : modes)
    if (mode && static_cast<int>(mode->lobbyMode) == m) {
      Mode = mode;
      return;
    }
  if (m >= 0 && m < static_cast<int>(modes.size())) Mode = modes[static_cast<size_t>(m)];
  if (!Mode) engine::Log::Warning("the room's mode " + std::to_string(m) + " is not known here");
}

void LobbyManager::OnEnable() {
  if (Network::HasClient() && !listening_) {
    Network::Client().AddListener(this);
    listening_ = true;
  }
}

void LobbyManager::OnDisable() {
  if (listening_ && Network::HasClient()) Network::Client().RemoveListener(this);
  listening_ = false;
  if (instance_.Get() == this) instance_ = nullptr;
}

void LobbyManager::OnDestroy() {
  if (listening_ && Network::HasClient()) Network::Client().RemoveListener(this);
  listening_ = false;
  if (instance_.Get() == this) instance_ = nullptr;
}

void LobbyManager::Start() {
  if (engine::GameObject* popup = popupText.Get()) popup->SetActive(true);
  if (engine::Text* title = infoTitle.Get()) title->text = Mode ? Mode->GetModeName() : "";
  if (engine::Text* info = infoText.Get()) info->text = LanguageManager::ForgeTexts().txtWaiting;
  if (Room()) {
    Network::Client().SetPlayerProperties({{PLAYER_LOADED_LEVEL, true}});
    MatchStats& own = GetPlayerStats(LocalActor());
    if (!own.connectShown) {
      own.connectShown = true;
      engine::Log::Info("match: " + own.nickName + " connected");
    }
  }
  if (lateStart_) {
    lateStart_ = false;
    engine::Log::Info("match: joined after the count-in, starting at frame " + std::to_string(engine::Time::frameCount()));
    InitGame();
  }
}

void LobbyManager::Update() {
  if (!isTimerRunning) return;
  float remaining = (startTime + countdownTime) - Network::ServerTimeF();
  if (remaining > 0) {
    if (engine::Text* info = infoText.Get()) info->text = FormatSeconds(LanguageManager::ForgeTexts().txtReady, remaining);
    return;
  }
  isTimerRunning = false;
  if (engine::GameObject* popup = popupText.Get()) popup->SetActive(false);
  StartGame();
}

void LobbyManager::InitGame() {
  if (initCount > 0) return;
  ++initCount;
  ChooseFreeSpotIndex();
  if (NetController* controller = NetController::Instance()) controller->SetButtons(true);
  if (ModeSettings) ModeSettings->PlayersAreReady();
  engine::Log::Info("match: players ready, start time " + std::to_string(startTime) + ", place " +
                    std::to_string(PlayerIndex));
  OnPlayersReady.Invoke();
}

void LobbyManager::StartGame() {
  engine::Log::Info("match: started at frame " + std::to_string(engine::Time::frameCount()));
  if (ModeSettings) ModeSettings->StartGame();
}

void LobbyManager::ShowGameOver(bool victory) {
  GameOver = true;
  if (GameOverWindow* window = gameOverWindow.Get()) {
    if (victory) window->Victory();
    else window->Defeat();
  }
}

// [SECTION] Statistics lines

MatchStats* LobbyManager::FindPlayerStats(int actorNumber) {
  for (MatchStats& record : listPlayers)
    if (record.actorId == actorNumber) return &record;
  return nullptr;
}

MatchStats& LobbyManager::GetPlayerStats(int actorNumber) {
  if (MatchStats* found = FindPlayerStats(actorNumber)) return *found;
  std::string nick = "Player " + std::to_string(actorNumber);
  std::string color = "FFFFFF";
  if (const engine::NetRoom* room = Room())
    if (const engine::NetPlayer* player = room->Player(actorNumber)) {
      nick = player->nickName;
      auto it = player->properties.find("color");
      if (it != player->properties.end() && IsHexColor(it->second.AsString())) color = it->second.AsString();
    }
  MatchStats record = MatchStats::ForPlayer(actorNumber, nick);
  record.color = color;
  listPlayers.push_back(record);
  std::sort(listPlayers.begin(), listPlayers.end(),
            [](const MatchStats& a, const MatchStats& b) { return a.actorId < b.actorId; });
  return *FindPlayerStats(actorNumber);
}

std::vector<MatchStats>& LobbyManager::GetPlayerStatsList() {
  // Every room player gets a line, also one who came after another left (the count alone
  // would say the list is complete).
  if (const engine::NetRoom* room = Room())
    for (const auto& [actor, player] : room->players) GetPlayerStats(actor);
  return listPlayers;
}

// [SECTION] Bots

IneBot* LobbyManager::RegisterBot(const IneBot& botTemplate, int botIndex) {
  engine::GameObject* copy = engine::Instantiate(botTemplate.gameObject(), &gameObject()->transform());
  auto* bot = copy->GetComponent<IneBot>();
  if (!bot) return nullptr;
  int players = Room() ? static_cast<int>(Room()->players.size()) : 1;
  bot->Init(botIndex, players);
  listBots.push_back(bot->stats);
  listIneBots.push_back(bot);
  engine::Log::Info("match: bot " + bot->stats.nickName + " takes place " + std::to_string(botIndex));
  // The voyage's crew bots take seats of the shared ship instead of station spots.
  if (Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient() &&
      LobbyMode != ELobbyMode::RuzeRidiva) {
    int spots = ModeSettings ? ModeSettings->spotsPerPlayer : 1;
    Network::Client().InstantiateRoomObject("Turret", {}, {}, 0,
                                            {int32_t(botIndex * spots), int32_t(0), true});
  }
  return bot;
}

IneBot* LobbyManager::RegisterNextBot(const IneBot& botTemplate) {
  return RegisterBot(botTemplate, static_cast<int>(listIneBots.size()));
}

IneBot* LobbyManager::GetActiveBot() const {
  for (size_t i = listIneBots.size(); i-- > 0;)
    if (IneBot* bot = listIneBots[i].Get(); bot && !bot->suspended) return bot;
  return nullptr;
}

IneBot* LobbyManager::GetInactiveBot() const {
  for (const auto& entry : listIneBots)
    if (IneBot* bot = entry.Get(); bot && bot->suspended) return bot;
  return nullptr;
}

void LobbyManager::GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) {
  for (const auto& entry : listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot) continue;
    bot->Credits += engine::Random::Range(creditsMin, creditsMax);
    bot->Crystals += engine::Random::Range(crystalsMin, crystalsMax);
  }
}

// [SECTION] Spots

void LobbyManager::SelectSpot(int localSpotIndex) {
  if (localSpotIndex < 0 || localSpotIndex >= static_cast<int>(PlayerTurrets.size())) return;
  CurrentTurretIndex = localSpotIndex;
  UpgradeTurret* turret = PlayerTurrets[static_cast<size_t>(localSpotIndex)].Get();
  if (!turret) return;  // an empty spot keeps the turret and weapon chosen before
  SelectedTurret = turret;
  SelectedWeapon = turret->gameObject()->GetComponentInChildren<ZWeapon>(true);
}

int LobbyManager::GetMySpots() {
  if (sortedActors.empty())
    if (const engine::NetRoom* room = Room())
      for (const auto& [actor, player] : room->players) sortedActors.push_back(actor);
  return std::max(0, GetPlayerIndex(LocalActor()));
}

int LobbyManager::GetPlayerIndex(int actorNumber) {
  for (size_t i = 0; i < sortedActors.size(); ++i)
    if (sortedActors[i] == actorNumber) return static_cast<int>(i);
  return -1;
}

std::vector<int> LobbyManager::HeldSpots() const {
  std::vector<int> held;
  for (MatchTurret* turret : engine::World::FindObjectsOfType<MatchTurret>(true))
    if (turret->ownerActor != LocalActor() || turret->isBot) held.push_back(turret->globalSpot);
  return held;
}

void LobbyManager::ChooseFreeSpotIndex() {
  int spots = ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1;
  int places = Room() ? Room()->maxPlayers : (Mode ? Mode->maxPlayers : 1);
  if (places <= 0) places = Mode ? Mode->maxPlayers : 1;
  std::vector<int> byPlayers, byBots;
  for (MatchTurret* turret : engine::World::FindObjectsOfType<MatchTurret>(true)) {
    if (turret->isBot) byBots.push_back(turret->globalSpot / spots);
    else if (turret->ownerActor != LocalActor()) byPlayers.push_back(turret->globalSpot / spots);
  }
  for (const auto& entry : listIneBots)
    if (IneBot* bot = entry.Get(); bot && !bot->suspended) byBots.push_back(bot->BotIndex);
  auto has = [](const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  if (has(byPlayers, PlayerIndex) || has(byBots, PlayerIndex)) {
    int chosen = -1;
    // A free place first; else the first place a bot holds (the bot gives it up).
    for (int i = 0; i < places && chosen < 0; ++i)
      if (!has(byPlayers, i) && !has(byBots, i)) chosen = i;
    for (int i = 0; i < places && chosen < 0; ++i)
      if (!has(byPlayers, i)) chosen = i;
    if (chosen >= 0 && chosen != PlayerIndex) {
      engine::Log::Info("match: place " + std::to_string(PlayerIndex) + " is taken, using place " + std::to_string(chosen));
      PlayerIndex = chosen;
    }
  }
  PlayerSpots.clear();
  for (int i = 0; i < spots; ++i) {
    size_t global = static_cast<size_t>(PlayerIndex * spots + i);
    PlayerSpots.push_back(global < AllSpots.size() ? AllSpots[global] : engine::Ref<engine::Transform>());
  }
  PlayerTurrets.assign(static_cast<size_t>(spots), nullptr);
}

void LobbyManager::MountStartTurret(int catalogueIndex) {
  if (!Network::HasClient() || !Network::Client().InRoom()) return;
  int spots = ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1;
  Network::Client().Instantiate("Turret", {}, {}, 0, {int32_t(PlayerIndex * spots), int32_t(catalogueIndex), false});
}

void LobbyManager::OnSpotClaimed(int globalSpot, bool isBot, int ownerActor) {
  (void)ownerActor;
  if (isBot || !Network::HasClient() || !Network::Client().IsMasterClient()) return;
  int spots = ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1;
  int place = globalSpot / spots;
  // A player came to a place a bot holds: the bot steps aside and its turret goes.
  for (const auto& entry : listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot || bot->suspended || bot->BotIndex != place) continue;
    bot->suspended = true;
    engine::Log::Info("match: bot " + bot->stats.nickName + " gives place " + std::to_string(place) + " to a player");
    for (MatchTurret* turret : engine::World::FindObjectsOfType<MatchTurret>(true))
      if (turret->isBot && turret->globalSpot / spots == place)
        if (auto* view = turret->gameObject()->GetComponent<NetView>()) Network::Client().Destroy(view->ViewId());
  }
}

std::string LobbyManager::NameFromIndex(int buildIndex) {
  std::string path = engine::SceneManager::PathOf(buildIndex);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) path = path.substr(slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) path = path.substr(0, dot);
  return path;
}

// [SECTION] Exits

void LobbyManager::ButtonExitToMenu() {
  isForcedToQuit = true;
  if (Network::HasClient() && Network::Client().IsConnectedAndReady()) {
    if (Network::Client().InRoom()) Network::Client().LeaveRoom();
    else Network::Client().Disconnect();
  } else {
    LoadMenu();  // nothing will call back once the connection is gone
  }
}

void LobbyManager::ButtonExit() {
  isForcedToQuitApp = true;
  SettingsFlat::SaveGameMenuSettings();
  if (Network::HasClient() && Network::Client().IsConnectedAndReady()) {
    if (Network::Client().InRoom()) Network::Client().LeaveRoom();
    else Network::Client().Disconnect();
  } else {
    engine::Application::Quit();
  }
}

// [SECTION] Network callbacks

void LobbyManager::OnJoinedRoom() {
  isReconnecting = false;
  engine::Log::Info("match: joined the room again");
  OnJoinRoomOk.Invoke();
}

void LobbyManager::OnLeftRoom() {
  if (Network::Client().IsConnectedAndReady()) Network::Client().Disconnect();
  if (isForcedToQuitApp) {
    engine::Application::Quit();
    return;
  }
  LoadMenu();
}

void LobbyManager::OnDisconnected(engine::EDisconnectCause cause) {
  engine::Log::Info(std::string("match: disconnected, ") + engine::ToString(cause));
  if (GameOver) return;
  if (isForcedToQuitApp) {
    engine::Application::Quit();
    return;
  }
  if (isForcedToQuit) {
    LoadMenu();
    return;
  }
  if (meIsMaster) {
    if (ReconnectWindow* window = reconnectWindow.Get()) window->ShowDisconnect();
    return;
  }
  if (!isReconnecting) {
    isReconnecting = true;
    OnReconnect.Invoke();
    if (ReconnectWindow* window = reconnectWindow.Get()) window->ShowReconnect();
    return;
  }
  OnReconnectFail.Invoke(cause);
}

void LobbyManager::OnPlayerEnteredRoom(const engine::NetPlayer& player) {
  MatchStats& record = GetPlayerStats(player.actorNumber);
  record.connectShown = true;
  engine::Log::Info("match: " + record.nickName + " connected");
  if (!GameOver) OnPlayerConnected.Invoke(player);
}

void LobbyManager::OnPlayerLeftRoom(const engine::NetPlayer& player) {
  MatchStats& record = GetPlayerStats(player.actorNumber);
  engine::Log::Info("match: " + record.nickName + " disconnected");
  if (player.actorNumber == masterActorId && !GameOver) {
    engine::Log::Info("match: the host left");
    if (ReconnectWindow* window = reconnectWindow.Get()) window->ShowHostDisconnected(record.nickName);
    return;
  }
  if (!GameOver) OnPlayerDisconnected.Invoke(player);
}

void LobbyManager::OnPlayerPropertiesUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) {
  if (!changed.count(PLAYER_LOADED_LEVEL)) return;
  if (player.actorNumber != LocalActor()) {
    MatchStats& record = GetPlayerStats(player.actorNumber);
    if (!record.connectShown) {
      record.connectShown = true;
      engine::Log::Info("match: " + record.nickName + " connected");
    }
  }
  CountIn();
}

void LobbyManager::CountIn() {
  const engine::NetRoom* room = Room();
  if (!room || !Network::Client().IsMasterClient()) return;
  for (const auto& [actor, player] : room->players) {
    if (player.isInactive) continue;
    auto it = player.properties.find(PLAYER_LOADED_LEVEL);
    if (it == player.properties.end() || !it->second.AsBool()) return;
  }
  Network::Client().SetRoomProperties({{START_TIME, Network::ServerTimeF()}});
}

void LobbyManager::OnRoomPropertiesUpdate(const engine::NetProperties& changed) {
  auto it = changed.find(START_TIME);
  if (it != changed.end() && !gameStarted) {
    const float* value = it->second.Get<float>();
    if (!value || !std::isfinite(*value)) {
      engine::Log::Warning("match: a start time that is no number was dropped");
    } else {
      BeginCountdown(*value);
    }
  }
  OnPropsUpdate.Invoke(changed);
}

void LobbyManager::BeginCountdown(float serverStart) {
  gameStarted = true;
  isTimerRunning = true;
  startTime = serverStart;
  InitGame();
}

}  // namespace spacetd

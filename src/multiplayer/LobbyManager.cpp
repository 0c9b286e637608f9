// LobbyManager: the match hub.
#include "multiplayer/LobbyManager.h"

#include <algorithm>
#include <cmath>

#include "core/BattleHub.h"
#include "core/SmartCamera.h"
#include "core/GameLog.h"
#include "core/StationSetup.h"
#include "core/TurretLibrary.h"
#include "core/TurretState.h"
#include "core/ZTurretSystem.h"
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
#include "multiplayer/NetStation.h"
#include "multiplayer/NetTurret.h"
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

// These statics outlive the hub that fills them, so Awake clears them through ResetStatics before
// choosing anything. Mode and ModeSettings are plain pointers to objects held elsewhere; nothing
// here deletes them.
const ScriptableNetMode* LobbyManager::Mode = nullptr;
NetModeSettings* LobbyManager::ModeSettings = nullptr;
bool LobbyManager::GameOver = false;
std::vector<engine::Ref<engine::Transform>> LobbyManager::PlayerSpots;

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

// The shared way to ask whether there is a room. The result is null without a client, so callers
// test it before reading players or properties.
const engine::NetRoom* Room() {
  if (!Network::HasClient()) return nullptr;
  return Network::Client().CurrentRoom();
}

// Without a client the answer is 0. GetPlayerIndex then normally finds no such actor, and
// GetMySpots turns its -1 into place 0.
int LocalActor() { return Network::HasClient() ? Network::Client().LocalActorNumber() : 0; }

// Puts the time, rounded to the nearest whole second, where the first "{0}" stands: 2.4 gives "2"
// and 2.6 gives "3". A text without the marker comes back unchanged.
std::string FormatSeconds(const std::string& format, float seconds) {
  std::string text = format;
  size_t at = text.find("{0}");
  std::string value = std::to_string(static_cast<int>(std::lround(seconds)));
  if (at != std::string::npos) text.replace(at, 3, value);
  return text;
}

// One exit can arrive here twice, since OnLeftRoom disconnects and loads the menu and
// OnDisconnected may load it too. A fade that is already running makes the second call do nothing.
void LoadMenu() {
  if (!DarkLoader::CurrentFader()) DarkLoader::Fade(LobbyManager::NameFromIndex(0), true, 0);
}

}  // namespace

// PlayerTurrets stays empty from here until ChooseFreeSpotIndex sizes it, so selecting, mounting
// and unmounting return early before the local player has a place. The events are not touched:
// their subscribers carry over.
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
  inventory.reset();
}

void LobbyManager::Awake() {
  // A second hub must leave before ResetStatics, or it would wipe the selection, spots and mode of
  // the match already running.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  isForcedToQuit = false;
  joinedAt = Network::HasClient() ? Network::Client().ServerTime() : 0;
  if (DreamloScores* boards = dreamloScores.Get()) boards->InitDreamlo();
  // Has to come before the mode, LobbyMode and ModeSettings are set below, because it clears all
  // three.
  ResetStatics();
  SettingsFlat::InitLoad();
  if (!stationSetup) {
    if (Station* body = station.Get()) stationSetup = body->gameObject()->GetComponentInChildren<StationSetup>(true);
  }
  if (Room()) {
    FindModeFromRoom();
    // Taken once, as the host the match began with. OnPlayerLeftRoom compares leavers with it, and
    // meIsMaster decides in OnDisconnected whether this peer may try to reconnect.
    masterActorId = Room()->masterActor;
    meIsMaster = masterActorId == LocalActor();
  } else {
    Mode = defaultTestMode;
  }
  LobbyMode = Mode ? Mode->lobbyMode : ELobbyMode::None;
  // A first guess from the actor's rank in the room. ChooseFreeSpotIndex may still move the player
  // when turrets or bots already hold that place.
  PlayerIndex = GetMySpots();
  NetController::Init();
  // The settings are looked up by LobbyMode, so the mode must be known and the controller
  // initialised first. ModeSettings can stay null, which is why its users test it.
  if (NetController* controller = NetController::Instance()) ModeSettings = controller->GetSettings(LobbyMode);
  if (ModeSettings) ModeSettings->Initialize();
  if (const engine::NetRoom* room = Room()) {
    auto it = room->properties.find(START_TIME);
    // The value counts only if it is stored as a float. With a start time of 100, a countdown of 5
    // and a join at 130, Update finds -25 seconds left and starts the match at once. Setting
    // gameStarted here also makes OnRoomPropertiesUpdate ignore later start times.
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

// Needs a room, since it reads Room() without a test; Awake calls it only inside one. A missing
// "m" counts as 0. The number is matched first against the modes' lobbyMode values, and only if
// none fits is it used as an index into the list. Mode stays null when both fail.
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
  // A zero id means not subscribed. The test keeps a repeated enable from subscribing twice, which
  // would raise OnUpgradesChanged twice per station upgrade.
  if (!stationUpgrades_)
    stationUpgrades_ = NetStation::OnStationUpgrade.Subscribe([] { OnUpgradesChanged.Invoke(); }, this);
  // listening_ records whether this hub is registered, so adding and removing the listener stay
  // paired even if the client appears or goes in between.
  if (Network::HasClient() && !listening_) {
    Network::Client().AddListener(this);
    listening_ = true;
  }
}

void LobbyManager::OnDisable() {
  NetStation::OnStationUpgrade.Unsubscribe(stationUpgrades_);
  stationUpgrades_ = 0;
  if (listening_ && Network::HasClient()) Network::Client().RemoveListener(this);
  listening_ = false;
  // Clears the pointer only when it is this hub's own; the duplicate that Awake destroys must not
  // unregister the live one.
  if (instance_.Get() == this) instance_ = nullptr;
}

// Repeats the end of OnDisable for a hub destroyed without it. When OnDisable has already run, the
// flag and the instance test leave nothing to do.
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
    // This tells the room that the local scene is loaded. The master reacts in
    // OnPlayerPropertiesUpdate, where CountIn checks whether everybody is ready.
    Network::Client().SetPlayerProperties({{PLAYER_LOADED_LEVEL, true}});
    GetPlayerStats(LocalActor()).NotifyConnected();
  }
  // A late joiner gets no BeginCountdown, so InitGame is called from here instead, ahead of the
  // first Update that starts the match.
  if (lateStart_) {
    lateStart_ = false;
    engine::Log::Info("match: joined after the count-in, starting at frame " + std::to_string(engine::Time::frameCount()));
    InitGame();
  }
}

void LobbyManager::Update() {
  if (!isTimerRunning) return;
  // Measured on the server's clock, so peers reach zero together whatever their local time. With a
  // start time of 100, a countdown of 5 and the clock at 102.6, 2.4 seconds remain and the text
  // shows 2.
  float remaining = (startTime + countdownTime) - Network::ServerTimeF();
  if (remaining > 0) {
    if (engine::Text* info = infoText.Get()) info->text = FormatSeconds(LanguageManager::ForgeTexts().txtReady, remaining);
    return;
  }
  // Lowered before StartGame so that the following frames return at the top and the match starts
  // once.
  isTimerRunning = false;
  if (engine::GameObject* popup = popupText.Get()) popup->SetActive(false);
  StartGame();
}

// Runs as the countdown begins, not when it ends. The place is chosen first, because it sets
// PlayerIndex and sizes PlayerTurrets, which mounting depends on; the mode settings and then the
// subscribers of OnPlayersReady are told afterwards. The counter makes further calls do nothing.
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
  // Set even when there is no window to show. From then on a dropped connection is ignored and
  // players coming or going raise no events.
  GameOver = true;
  if (GameOverWindow* window = gameOverWindow.Get()) {
    if (victory) window->Victory();
    else window->Defeat();
  }
}

// [SECTION] Statistics lines

MatchStats* LobbyManager::FindPlayerStats(int actorNumber) {
  // The pointer leads into listPlayers, so it holds only until GetPlayerStats adds another line,
  // which may move the records.
  for (MatchStats& record : listPlayers)
    if (record.actorId == actorNumber) return &record;
  return nullptr;
}

// The counter is shared: a weapon can keep its pointer and go on counting while CollectShots reads
// the same object by actor number.
std::shared_ptr<PlayerStats> LobbyManager::ShotCounter(int actorNumber) {
  std::shared_ptr<PlayerStats>& counter = playerShots[actorNumber];
  if (!counter) counter = std::make_shared<PlayerStats>();
  return counter;
}

void LobbyManager::CollectShots() {
  for (const auto& [actor, counter] : playerShots) {
    if (!counter) continue;
    MatchStats& record = GetPlayerStats(actor);
    // The totals are assigned, not added, so collecting several times does not count a shot twice.
    record.stats.shots = counter->shots;
    record.stats.ammoHits = counter->ammoHits;
    record.stats.laserHits = counter->laserHits;
    record.stats.kills = counter->kills;
  }
}

// Finds the player's line or makes one, so callers need no null test. A player not in the room
// gets a numbered name and white. Don't keep the reference across a call that may add another
// player: the insertion and the sort both move records.
MatchStats& LobbyManager::GetPlayerStats(int actorNumber) {
  if (MatchStats* found = FindPlayerStats(actorNumber)) return *found;
  std::string nick = "Player " + std::to_string(actorNumber);
  std::string color = "FFFFFF";
  if (const engine::NetRoom* room = Room())
    if (const engine::NetPlayer* player = room->Player(actorNumber)) {
      nick = player->nickName;
      auto it = player->properties.find("color");
      // The colour comes from the player's own properties, so it replaces white only if it passes
      // the hex check.
      if (it != player->properties.end() && IsHexColor(it->second.AsString())) color = it->second.AsString();
    }
  MatchStats record = MatchStats::ForPlayer(actorNumber, nick);
  record.color = color;
  listPlayers.push_back(record);
  std::sort(listPlayers.begin(), listPlayers.end(),
            [](const MatchStats& a, const MatchStats& b) { return a.actorId < b.actorId; });
  // Looked up again because the sort may have moved the new record: with actors 1 and 4 present,
  // actor 3 is appended last and ends up in the middle.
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
  // The bot mounts its own turret as it starts; the hub makes none for it.
  listIneBots.push_back(bot);
  // Init comes before the copy below, so the line in listBots holds the statistics as Init left
  // them. That line is a separate record from bot->stats.
  bot->Init(botIndex, GetShipManager());
  listBots.push_back(bot->stats);
  engine::Log::Info("match: bot " + bot->stats.nickName + " takes place " + std::to_string(botIndex));
  return bot;
}

IneBot* LobbyManager::RegisterNextBot(const IneBot& botTemplate) {
  // Suspended bots remain in the list and count here, so after bots 0, 1 and 2 the next index is 3
  // even if one of them has stepped aside.
  return RegisterBot(botTemplate, static_cast<int>(listIneBots.size()));
}

IneBot* LobbyManager::GetActiveBot() const {
  // Walks backwards, so the active bot registered last is returned. The decrement inside the test
  // lets the unsigned index stop at 0 and copes with an empty list.
  for (size_t i = listIneBots.size(); i-- > 0;)
    if (IneBot* bot = listIneBots[i].Get(); bot && !bot->suspended) return bot;
  return nullptr;
}

IneBot* LobbyManager::GetInactiveBot() const {
  // Walks forwards, so the suspended bot registered first is returned.
  for (const auto& entry : listIneBots)
    if (IneBot* bot = entry.Get(); bot && bot->suspended) return bot;
  return nullptr;
}

void LobbyManager::GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) {
  for (const auto& entry : listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot) continue;
    // Credits and crystals are drawn separately for each bot, so two bots can receive different
    // amounts. Suspended bots get their share too.
    bot->Credits += engine::Random::Range(creditsMin, creditsMax);
    bot->Crystals += engine::Random::Range(crystalsMin, crystalsMax);
  }
}

// [SECTION] Spots

int LobbyManager::GetMySpots() {
  // Filled once and then kept, so a player who joins or leaves later does not shift the ranks of
  // the others.
  if (sortedActors.empty())
    if (const engine::NetRoom* room = Room())
      for (const auto& [actor, player] : room->players) sortedActors.push_back(actor);
  // An actor missing from the list gives -1, which is raised to 0 so that PlayerIndex stays usable
  // for spot arithmetic.
  return std::max(0, GetPlayerIndex(LocalActor()));
}

int LobbyManager::GetPlayerIndex(int actorNumber) {
  for (size_t i = 0; i < sortedActors.size(); ++i)
    if (sortedActors[i] == actorNumber) return static_cast<int>(i);
  return -1;
}

std::vector<int> LobbyManager::HeldSpots() const {
  std::vector<int> held;
  // A bot's turret may carry the local actor's number as its owner, so the bot flag is tested as
  // well as the owner.
  for (NetTurret* turret : NetTurret::All())
    if (turret->ownerActor != LocalActor() || turret->IsBot) held.push_back(turret->spotIndex);
  return held;
}

// Settles the local player's place and then its spots. A place is a block of spots: with 2 spots
// per player, global spots 4 and 5 are place 2. PlayerIndex changes only when another player or a
// bot holds it.
void LobbyManager::ChooseFreeSpotIndex() {
  int spots = ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1;
  int places = Room() ? Room()->maxPlayers : (Mode ? Mode->maxPlayers : 1);
  if (places <= 0) places = Mode ? Mode->maxPlayers : 1;
  std::vector<int> byPlayers, byBots;
  for (NetTurret* turret : NetTurret::All()) {
    // The bot test comes first, since a bot's turret could otherwise be taken for the local
    // player's own and be left out.
    if (turret->IsBot) byBots.push_back(turret->spotIndex / spots);
    else if (turret->ownerActor != LocalActor()) byPlayers.push_back(turret->spotIndex / spots);
  }
  // A bot may be registered before its turret exists, so active bots hold their place by index as
  // well.
  for (const auto& entry : listIneBots)
    if (IneBot* bot = entry.Get(); bot && !bot->suspended) byBots.push_back(bot->BotIndex);
  auto has = [](const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  // Example: with 4 places, players on 0 and 1, bots on 2 and 3 and PlayerIndex 1, the first
  // search finds nothing and the second picks 2. If players hold all the places, chosen stays -1
  // and PlayerIndex is kept.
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
    // Place 2 with 3 spots per player covers global spots 6, 7 and 8. A spot missing from AllSpots
    // becomes an empty reference, so PlayerSpots keeps its full length.
    size_t global = static_cast<size_t>(PlayerIndex * spots + i);
    PlayerSpots.push_back(global < AllSpots.size() ? AllSpots[global] : engine::Ref<engine::Transform>());
  }
  // This length is the limit that SelectSpot, the mounting methods and UnmountTurret check their
  // spot index against.
  PlayerTurrets.assign(static_cast<size_t>(spots), nullptr);
}

void LobbyManager::OnSpotClaimed(int globalSpot, bool isBot, int ownerActor) {
  (void)ownerActor;
  // The claim is seen on every peer, but the master alone removes bots, so the turret is not
  // destroyed several times over.
  if (isBot || !Network::HasClient() || !Network::Client().IsMasterClient()) return;
  int spots = ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1;
  int place = globalSpot / spots;
  // A player came to a place a bot holds: the bot steps aside and its turret goes.
  for (const auto& entry : listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot || bot->suspended || bot->BotIndex != place) continue;
    // The bot is suspended rather than taken out of the list: GetInactiveBot can still find it,
    // and RegisterNextBot's numbering does not slip back.
    bot->suspended = true;
    engine::Log::Info("match: bot " + bot->stats.nickName + " gives place " + std::to_string(place) + " to a player");
    for (NetTurret* turret : NetTurret::All())
      if (turret->IsBot && turret->spotIndex / spots == place) Network::Client().Destroy(turret->viewId);
  }
}

// Reduces a scene path to its bare name: "Scenes/Menu.scene" becomes "Menu". The folders are cut
// before the extension, so a dot in a folder name does no harm.
std::string LobbyManager::NameFromIndex(int buildIndex) {
  std::string path = engine::SceneManager::PathOf(buildIndex);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) path = path.substr(slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) path = path.substr(0, dot);
  return path;
}

// [SECTION] Spots and turrets

int LobbyManager::SpotsPerPlayer() const { return ModeSettings ? std::max(1, ModeSettings->spotsPerPlayer) : 1; }

// Reads AllSpots directly, so it does not depend on PlayerSpots having been filled. Null means an
// index outside the player's range or a spot the scene does not have.
engine::Transform* LobbyManager::OwnSpot(int localSpotIndex) const {
  if (localSpotIndex < 0 || localSpotIndex >= SpotsPerPlayer()) return nullptr;
  const size_t global = static_cast<size_t>(localSpotIndex + PlayerIndex * SpotsPerPlayer());
  return global < AllSpots.size() ? AllSpots[global].Get() : nullptr;
}

void LobbyManager::SelectSpot(int localSpotIndex) {
  // The index is local to the player; the global one below adds the spots of the places before it,
  // so local spot 1 of place 2 with 3 spots each is global spot 7.
  if (localSpotIndex < 0 || localSpotIndex >= static_cast<int>(PlayerTurrets.size())) return;
  CurrentTurretIndex = localSpotIndex;
  const size_t global = static_cast<size_t>(localSpotIndex + PlayerIndex * SpotsPerPlayer());
  engine::Transform* at = global < AllSpots.size() ? AllSpots[global].Get() : nullptr;
  if (at) SmartCamera::CameraPosition = at->position();
  SmartCamera* camera = SmartCamera::Instance();
  UpgradeTurret* turret = PlayerTurrets[static_cast<size_t>(localSpotIndex)].Get();
  if (!turret) {
    // An empty spot keeps the turret and weapon chosen before.
    BattleHub::ShooterTransform = at;
    SmartCamera::aimPredict = false;
    if (camera) camera->AssignTurret(at, nullptr);
    return;
  }
  SelectedTurret = turret;
  ZWeapon* weapon = turret->Weapon();
  SelectedWeapon = weapon;
  // A turret without a weapon gives speed 0, replacing the value left by the previous selection.
  BattleHub::AmmoSpeed = weapon ? weapon->GetPredictSpeed() : 0;
  ZTurretSystem* tracking = turret->TurretSystem();
  // Aims from the tracking system's dummy barrel where there is one, otherwise from the spot
  // itself.
  BattleHub::ShooterTransform = tracking && tracking->dummyBarrel ? tracking->dummyBarrel : engine::Ref<engine::Transform>(at);
  SmartCamera::aimPredict = true;
  if (camera) camera->AssignTurret(at, turret);
}

void LobbyManager::MountPlayerTurret(int localSpotIndex, UpgradeTurret* catalogueTurret) {
  TurretLibrary* catalogue = TurretLibrary::Instance();
  if (!catalogue || !catalogueTurret) return;
  const auto& list = catalogue->turretList;
  // Matched by object name, because the turret passed in need not be the catalogue's own object.
  // Its position in the catalogue is what goes over the network; a name that is not found mounts
  // nothing.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->gameObject()->name == catalogueTurret->gameObject()->name) {
      MountPlayerTurretIndex(static_cast<int>(i), localSpotIndex);
      return;
    }
}

void LobbyManager::MountPlayerTurretIndex(int turretIndex, int localSpotIndex) {
  if (!Network::HasClient() || !Network::Client().InRoom()) return;
  if (localSpotIndex < 0 || localSpotIndex >= static_cast<int>(PlayerTurrets.size())) return;
  // A taken spot keeps its network object and only changes its model; an empty one gets a new
  // object below. The slot in PlayerTurrets is not filled by this method.
  if (UpgradeTurret* mounted = PlayerTurrets[static_cast<size_t>(localSpotIndex)].Get()) {
    if (NetTurret* net = mounted->gameObject()->GetComponentInParent<NetTurret>(true)) net->SendChange(turretIndex);
    return;
  }
  // The global spot is sent because a local index would mean a different spot on a peer with
  // another PlayerIndex.
  const int global = localSpotIndex + PlayerIndex * SpotsPerPlayer();
  Network::Client().Instantiate(NetTurret::kTemplate, {}, {}, 0, {int32_t(global), int32_t(turretIndex), false});
}

void LobbyManager::UnmountTurret(int localSpotIndex) {
  if (localSpotIndex < 0 || localSpotIndex >= static_cast<int>(PlayerTurrets.size())) return;
  UpgradeTurret* mounted = PlayerTurrets[static_cast<size_t>(localSpotIndex)].Get();
  // The selection and the camera let go of the turret before it is destroyed, and only if this is
  // the spot being aimed from.
  if (localSpotIndex == CurrentTurretIndex) {
    SelectedTurret = nullptr;
    SelectedWeapon = nullptr;
    BattleHub::ShooterTransform = nullptr;
    SmartCamera::aimPredict = false;
    if (SmartCamera* camera = SmartCamera::Instance()) camera->AssignTurret(nullptr, nullptr);
  }
  if (mounted)
    if (NetTurret* net = mounted->gameObject()->GetComponentInParent<NetTurret>(true); net && Network::HasClient())
      Network::Client().Destroy(net->viewId);
  // Emptied at once, without waiting for the network object to go, so the spot counts as free for
  // the next mount.
  PlayerTurrets[static_cast<size_t>(localSpotIndex)] = nullptr;
}

// [SECTION] The match inventory

namespace {
std::shared_ptr<TurretState> StateOf(const UpgradeTurret& turret, int slotId) {
  auto record = std::make_shared<TurretState>();
  turret.SaveDataToState(*record);
  // Set after the save so that the saved data cannot overwrite them. Slots count from 1, with 0
  // meaning storage, so local spot 0 is slot 1.
  record->isEnabled = true;
  record->slotId = slotId;
  return record;
}

// Stops at the first match, which relies on a slot being held by one record at most.
void ToStorage(std::vector<std::shared_ptr<TurretState>>& list, int slotId) {
  for (const auto& record : list)
    if (record && record->slotId == slotId) {
      record->slotId = 0;
      return;
    }
}
}  // namespace

void LobbyManager::InitInventory() {
  // The inventory is built once per hub, from the turrets mounted at that moment plus the extra
  // ones; later calls keep the existing records.
  if (inventory) return;
  inventory.emplace();
  for (size_t i = 0; i < PlayerTurrets.size(); ++i)
    if (UpgradeTurret* turret = PlayerTurrets[i].Get()) inventory->push_back(StateOf(*turret, static_cast<int>(i) + 1));
  TurretLibrary* catalogue = TurretLibrary::Instance();
  // Names the catalogue does not know are skipped. These records get no slot here, unlike those of
  // the mounted turrets above.
  for (const std::string& name : addTurrets)
    if (UpgradeTurret* known = catalogue ? catalogue->GetTurretByName(name) : nullptr) {
      auto record = std::make_shared<TurretState>();
      known->SaveMaxToState(*record);
      record->isEnabled = true;
      inventory->push_back(record);
    }
}

void LobbyManager::UpdateInventory() {
  InitInventory();
  for (const auto& record : *inventory) {
    // Records in storage, or with a slot beyond the player's spots, have no mounted turret to read
    // and keep their last saved state.
    if (!record || record->slotId <= 0 || record->slotId > static_cast<int>(PlayerTurrets.size())) continue;
    if (UpgradeTurret* mounted = PlayerTurrets[static_cast<size_t>(record->slotId - 1)].Get()) {
      // The slot is put aside and restored because saving the turret's data into the record may
      // change it.
      const int slot = record->slotId;
      mounted->SaveDataToState(*record);
      record->slotId = slot;
      record->isEnabled = true;
    }
  }
}

void LobbyManager::InventoryAddNew(int localSpotIndex, UpgradeTurret* turret) {
  // Saves the mounted turrets' state before the old record goes to storage; afterwards its slot is
  // 0 and it would no longer be refreshed. A null turret just clears the spot.
  UpdateInventory();
  ToStorage(*inventory, localSpotIndex + 1);
  if (turret) inventory->push_back(StateOf(*turret, localSpotIndex + 1));
}

void LobbyManager::InventoryMount(int localSpotIndex, TurretState& record) {
  InitInventory();
  // The old occupant has to leave first. If the record took the slot beforehand, the search could
  // find that very record and send it to storage.
  ToStorage(*inventory, localSpotIndex + 1);
  record.slotId = localSpotIndex + 1;
}

// The returned record still belongs to the inventory, so changes made through it are kept there.
// Null means no inventory yet or nothing on that spot.
TurretState* LobbyManager::GetInventoryItemBySpotIndex(int localSpotIndex) const {
  if (!inventory) return nullptr;
  for (const auto& record : *inventory)
    if (record && record->slotId == localSpotIndex + 1) return record.get();
  return nullptr;
}

// [SECTION] What the windows send

bool LobbyManager::UpgradeTurretNet(uint8_t upgradeId) {
  // True means the request was handed to the mode settings, not that the upgrade has been applied.
  if (!ModeSettings || !SelectedTurret) return false;
  ModeSettings->UpgradeTurret(upgradeId);
  return true;
}

bool LobbyManager::UpgradeStationNet(uint8_t upgradeId) {
  if (!ModeSettings || !NetStation::Instance()) return false;
  ModeSettings->UpgradeStation(upgradeId);
  return true;
}

void LobbyManager::SyncSkin(UpgradeTurret& turret, ScriptableBasicSkin* skin, bool useColor, const engine::Color& color,
                            const engine::Color& emission) {
  // A turret with no network object above it is left alone: there is nobody to send the skin to.
  if (NetTurret* net = turret.gameObject()->GetComponentInParent<NetTurret>(true)) net->SyncSkin(skin, useColor, color, emission);
}

void LobbyManager::SyncState(UpgradeTurret& turret, const TurretState& state) {
  if (NetTurret* net = turret.gameObject()->GetComponentInParent<NetTurret>(true)) net->SyncState(state);
}

// Without mode settings this permission and the three below are refused.
bool LobbyManager::AllowsTurretUpgrades() const { return ModeSettings && ModeSettings->turretUpgrades; }
bool LobbyManager::AllowsStationUpgrades() const { return ModeSettings && ModeSettings->stationUpgrades; }
bool LobbyManager::AllowsSkins() const { return ModeSettings && ModeSettings->allowSkins; }
bool LobbyManager::ShowsSwitchTurret() const { return ModeSettings && ModeSettings->showSwitchTurret; }

// [SECTION] Exits

void LobbyManager::ButtonExitToMenu() {
  // Set before leaving, because OnDisconnected reads it to choose the menu over a reconnect
  // attempt. In a room the way out runs through LeaveRoom and OnLeftRoom, which then disconnects.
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
  // Saved first, since the network callbacks or the branch below may end the application.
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
  // Renewed on a rejoin so that objects and calls from before it are recognised as the room's
  // history.
  joinedAt = Network::Client().ServerTime();
  engine::Log::Info("match: joined the room again");
  OnJoinRoomOk.Invoke();
}

void LobbyManager::OnLeftRoom() {
  // Leaving the room does not end the connection, so it is closed here. A request to quit the
  // application takes priority over loading the menu.
  if (Network::Client().IsConnectedAndReady()) Network::Client().Disconnect();
  if (isForcedToQuitApp) {
    engine::Application::Quit();
    return;
  }
  LoadMenu();
}

void LobbyManager::OnDisconnected(engine::EDisconnectCause cause) {
  engine::Log::Info(std::string("match: disconnected, ") + engine::ToString(cause));
  // The order of these tests matters: a finished match ignores the drop, a wanted exit comes
  // before any recovery, and the host is shown a plain disconnect because it does not rejoin its
  // own match.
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
  // The first drop opens the reconnect window. Another one while the flag is still up is a failed
  // attempt and is reported as such; reaching the master server or the room lowers the flag again.
  if (!isReconnecting) {
    isReconnecting = true;
    UpdateInventory();  // the turrets made again after the rejoin take their state back from it
    OnReconnect.Invoke();
    if (ReconnectWindow* window = reconnectWindow.Get()) window->ShowReconnect();
    return;
  }
  OnReconnectFail.Invoke(cause);
}

void LobbyManager::OnPlayerEnteredRoom(const engine::NetPlayer& player) {
  MatchStats& record = GetPlayerStats(player.actorNumber);
  // A returning player already has a line, so its flag is reset before the connection is announced
  // again.
  record.connectShown = false;
  record.NotifyConnected();
  if (!GameOver) OnPlayerConnected.Invoke(player);
}

void LobbyManager::OnPlayerLeftRoom(const engine::NetPlayer& player) {
  MatchStats& record = GetPlayerStats(player.actorNumber);
  engine::Log::Info("match: " + record.nickName + " disconnected");
  if (GameLog* feed = GameLog::GetInstance()) feed->LogPlayerDisconnected(record.ProNickname());
  // Compared with the host recorded in Awake, not the current master, so a later master leaving is
  // an ordinary departure. When the host goes, its window is shown and OnPlayerDisconnected is not
  // raised.
  if (player.actorNumber == masterActorId && !GameOver) {
    engine::Log::Info("match: the host left");
    if (ReconnectWindow* window = reconnectWindow.Get()) window->ShowHostDisconnected(record.nickName);
    return;
  }
  if (!GameOver) OnPlayerDisconnected.Invoke(player);
}

void LobbyManager::OnMasterClientSwitched(const engine::NetPlayer& newMaster) {
  engine::Log::Info("match: actor " + std::to_string(newMaster.actorNumber) + " is the master now");
  for (NetTurret* turret : NetTurret::All()) turret->FollowMaster();
}

void LobbyManager::OnPlayerPropertiesUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) {
  if (!changed.count(PLAYER_LOADED_LEVEL)) return;
  // The local player's line was already notified in Start.
  if (player.actorNumber != LocalActor()) {
    GetPlayerStats(player.actorNumber).NotifyConnected();
  }
  CountIn();
}

// Called each time a player reports being loaded. The first active player who is not ready ends
// the check, and that player's own report will run it again.
void LobbyManager::CountIn() {
  const engine::NetRoom* room = Room();
  if (!room || !Network::Client().IsMasterClient()) return;
  for (const auto& [actor, player] : room->players) {
    // A player who has dropped out but still has a seat must not hold up the start.
    if (player.isInactive) continue;
    auto it = player.properties.find(PLAYER_LOADED_LEVEL);
    if (it == player.properties.end() || !it->second.AsBool()) return;
  }
  // Writing the room property starts the countdown on every peer through OnRoomPropertiesUpdate,
  // the master included. A later joiner's report can write it again; peers with gameStarted set
  // ignore that.
  Network::Client().SetRoomProperties({{START_TIME, Network::ServerTimeF()}});
}

void LobbyManager::OnRoomPropertiesUpdate(const engine::NetProperties& changed) {
  auto it = changed.find(START_TIME);
  if (it != changed.end() && !gameStarted) {
    const float* value = it->second.Get<float>();
    // An infinite start time would keep the countdown from ending, and one that is not a number
    // would fail the remaining-time test and start the match at once.
    if (!value || !std::isfinite(*value)) {
      engine::Log::Warning("match: a start time that is no number was dropped");
    } else {
      BeginCountdown(*value);
    }
  }
  // Subscribers hear of every change, also when the start time in it was ignored or dropped.
  OnPropsUpdate.Invoke(changed);
}

void LobbyManager::BeginCountdown(float serverStart) {
  // Raised first so that a repeated start time cannot restart the countdown. InitGame follows at
  // once, so the player has a place while the seconds run; Update calls StartGame when they are
  // over.
  gameStarted = true;
  isTimerRunning = true;
  startTime = serverStart;
  InitGame();
}

}  // namespace spacetd

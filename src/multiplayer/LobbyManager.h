// LobbyManager: the hub of the match scene. It turns the room into a running match: the mode
// from the room, the count-in of loaded players and the start time on the server's clock, the
// local player's spots and turrets, the statistics lines of players and bots, the bots, and
// what happens when players come and go, the host leaves or the connection drops. Outside a
// match there is no instance; the statics that every scene hub writes exist in every scene.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MatchHub.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetListener.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ZWeapon;
class UpgradeTurret;
class StationSetup;
class Station;
class NetModeSettings;
class ReconnectWindow;
class GameOverWindow;
class DreamloScores;
class HyperFlash;
class ShipManager;
class WarpGate;

class LobbyManager : public MatchHub, public engine::NetListener {
  ENGINE_COMPONENT(LobbyManager)
 public:
  /// The match hub while a match runs; none in the single-player scenes.
  static LobbyManager* Instance() { return static_cast<LobbyManager*>(MatchHub::Instance()); }

  // [SECTION] The match's shared state (reset when a hub is created; the spots, targets, own
  // turrets, selection, multiplier and mode are the MatchHub's)
  static const ScriptableNetMode* Mode;
  static NetModeSettings* ModeSettings;
  static bool GameOver;
  static std::vector<engine::Ref<engine::Transform>> PlayerSpots;
  static constexpr const char* PLAYER_LOADED_LEVEL = "rdy";
  static constexpr const char* START_TIME = "StartTime";

  // [SECTION] Events
  static engine::Event<> OnUpdateUI;
  static engine::Event<> OnReconnect;
  static engine::Event<> OnJoinRoomOk;
  static engine::Event<engine::EDisconnectCause> OnReconnectFail;
  static engine::Event<int, const std::string&> OnJoinRoomFail;
  static engine::Event<const engine::NetProperties&> OnPropsUpdate;
  static engine::Event<> OnPlayersReady;
  static engine::Event<const engine::NetPlayer&> OnPlayerConnected;
  static engine::Event<const engine::NetPlayer&> OnPlayerDisconnected;

  // [SECTION] Designer references
  std::vector<const ScriptableNetMode*> modes;
  const ScriptableNetMode* defaultTestMode = nullptr;
  engine::Ref<Station> station;
  engine::Ref<ReconnectWindow> reconnectWindow;
  engine::Ref<GameOverWindow> gameOverWindow;
  engine::Ref<DreamloScores> dreamloScores;
  engine::Ref<engine::GameObject> popupText;
  engine::Ref<engine::Text> infoTitle, infoText;
  float countdownTime = 5;
  /// Catalogue names of extra turrets put into storage, fully upgraded, when the inventory is made.
  std::vector<std::string> addTurrets;
  /// The white flash of warp jumps (the co-op voyage's warp effect takes it).
  engine::Ref<HyperFlash> hyperFlash;
  /// The warp gates of the gate modes, in ring order (a gate's place is its index on the wire).
  std::vector<engine::Ref<WarpGate>> ListGates;

  // [SECTION] State
  int PlayerIndex = 0;
  /// The enemy ship list of the gate modes (the master's and every player's mirror).
  ShipManager* GetShipManager() const;
  bool isTimerRunning = false;
  float startTime = 0;
  bool gameStarted = false;
  bool isForcedToQuit = false, isForcedToQuitApp = false, isReconnecting = false;
  /// Server time when this peer (re)joined the room: objects and calls older than it come from
  /// the room's history.
  double joinedAt = 0;
  int masterActorId = 0;
  bool meIsMaster = false;
  std::vector<int> sortedActors;
  /// One line per room player, by actor number.
  std::vector<MatchStats> listPlayers;
  /// One line per registered bot, in registration order.
  std::vector<MatchStats> listBots;
  std::vector<engine::Ref<IneBot>> listIneBots;
  std::map<int, std::shared_ptr<PlayerStats>> playerShots;
  /// Times InitGame ran (once per hub).
  int initCount = 0;

  static void UpdateUI() {
    OnUpdateUI.Invoke();
    OnUpgradesChanged.Invoke();
  }
  float Countdown() const { return countdownTime; }
  void SetCountdown(float seconds) { countdownTime = seconds; }

  void InitGame();
  void StartGame();
  void OnCountdownTimerIsExpired() { StartGame(); }
  void SetGameOver() { GameOver = true; }
  void ShowGameOver(bool victory);

  MatchStats& GetPlayerStats(int actorNumber);
  std::vector<MatchStats>& GetPlayerStatsList();
  MatchStats* FindPlayerStats(int actorNumber);
  /// The master's count of a player's shots, hits and kills: the weapons of that player's turrets
  /// on the master count into it (made on first use, kept across a rejoin and a change of model).
  std::shared_ptr<PlayerStats> ShotCounter(int actorNumber);
  /// Copies every player's counted shots, hits and kills into the player's line.
  void CollectShots();

  IneBot* RegisterBot(const IneBot& botTemplate, int botIndex);
  IneBot* RegisterNextBot(const IneBot& botTemplate);
  IneBot* GetActiveBot() const;
  IneBot* GetInactiveBot() const;
  /// Adds to every bot a random amount from each [min, max) range (min when the bounds meet).
  void GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) override;
  void AddBotScores(const MatchStats& record) { listBots.push_back(record); }
  std::vector<MatchStats>& GetBotStats() { return listBots; }

  // [SECTION] Spots, turrets and the match inventory
  int SpotsPerPlayer() const override;
  engine::Transform* OwnSpot(int localSpotIndex) const override;
  /// The spot the player aims from: the camera moves above it, and its turret (if any) becomes
  /// the selected one; an empty spot keeps the turret and weapon chosen before.
  void SelectSpot(int localSpotIndex) override;
  void MountPlayerTurret(int localSpotIndex, UpgradeTurret* catalogueTurret) override;
  /// A new networked turret on an empty own spot; on a taken one the model changes for every
  /// player (its buffered calls cleared first, so a later joiner sees only the latest model).
  void MountPlayerTurretIndex(int turretIndex, int localSpotIndex);
  void UnmountTurret(int localSpotIndex) override;
  void InitInventory();
  void UpdateInventory() override;
  void InventoryAddNew(int localSpotIndex, UpgradeTurret* turret) override;
  void InventoryMount(int localSpotIndex, TurretState& record);
  TurretState* GetInventoryItemBySpotIndex(int localSpotIndex) const;
  RecordList<TurretState>& GetInventory() { return inventory; }
  bool UpgradeTurretNet(uint8_t upgradeId) override;
  bool UpgradeStationNet(uint8_t upgradeId) override;
  void SyncSkin(UpgradeTurret& turret, ScriptableBasicSkin* skin, bool useColor, const engine::Color& color,
                const engine::Color& emission) override;
  void SyncState(UpgradeTurret& turret, const TurretState& state) override;
  bool AllowsTurretUpgrades() const override;
  bool AllowsStationUpgrades() const override;
  bool AllowsSkins() const override;
  bool ShowsSwitchTurret() const override;
  /// The local actor's rank among the room's actors (the list is built once).
  int GetMySpots();
  int GetPlayerIndex(int actorNumber);
  /// Global spot indices held by another player's or a bot's turret.
  std::vector<int> HeldSpots() const;
  static std::string NameFromIndex(int buildIndex);
  /// A turret object took its spot (on every peer); the master moves a bot off a player's spot.
  void OnSpotClaimed(int globalSpot, bool isBot, int ownerActor);
  /// Mounts the local player's start turret on its first spot, as a network object.
  void MountStartTurret(int catalogueIndex) { MountPlayerTurretIndex(catalogueIndex, 0); }

  void ButtonExitToMenu();
  void ButtonExit();

  void HeatChanged(float heat, float heat2) override;

  // [SECTION] Engine steps
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // [SECTION] Network callbacks
  void OnConnectedToMaster() override { isReconnecting = false; }
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int code, const std::string& message) override { OnJoinRoomFail.Invoke(code, message); }
  void OnLeftRoom() override;
  void OnDisconnected(engine::EDisconnectCause cause) override;
  void OnPlayerEnteredRoom(const engine::NetPlayer& player) override;
  void OnPlayerLeftRoom(const engine::NetPlayer& player) override;
  /// The room's new master takes over the turrets' weapons: they hit for real and count every
  /// player's shots there from now on (the master the match began with stays `masterActorId`).
  void OnMasterClientSwitched(const engine::NetPlayer& newMaster) override;
  void OnRoomPropertiesUpdate(const engine::NetProperties& changed) override;
  void OnPlayerPropertiesUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) override;

 private:
  static void ResetStatics();
  void CountIn();
  void BeginCountdown(float serverStart);
  void FindModeFromRoom();
  void ChooseFreeSpotIndex();

  bool listening_ = false;
  engine::Subscription stationUpgrades_ = 0;
  bool lateStart_ = false;
};

}  // namespace spacetd

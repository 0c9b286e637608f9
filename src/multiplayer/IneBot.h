// IneBot: a computer player that fills a free place of a match, on the master only. It has a
// networked turret on its own spot (the room owns it, the master steers it), looks around while
// idle, picks enemy ships by its list of wanted kinds, leads its shots, fires only within a
// 10-degree cone and never while its weapon is overheated, cools its turrets at the players'
// rate, and spends its own purse through its actions: better turrets, turret levels, station
// levels. The bot template's data comes from the asset "Multiplayer/Bots/IneBot":
//   {"priorityTargets": ["Suicider", "Fighter"], "skins": [0, 1, 2], "scanDelay": 2,
//    "minIdleTime": 3, "maxIdleTime": 10, "maxIdleYAngle": 90, "initialAction": 0,
//    "actions": [{"type": "ActionBuyTurret", ...}, ...]}
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/BotPurse.h"
#include "core/EOwner.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/ScriptableBotAction.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class NetModeSettings;
class NetShip;
class NetTurret;
class ShipManager;
class UpgradeTurret;
class ZWeapon;

/// The bot template's designer data.
class IneBotProfile : public engine::ScriptableObject {
 public:
  std::vector<EOwner> priorityTargets;
  std::vector<uint8_t> listSkinIds;
  float scanDelay = 2, minIdleTime = 3, maxIdleTime = 10, maxIdleYAngle = 90;
  std::vector<std::shared_ptr<ScriptableBotAction>> actions;
  int initialAction = -1;

  void ApplyTo(IneBot& bot) const;
  void Load(const engine::JsonReader& reader) override;
  /// A list of ship kinds by name ("Fighter", "Worm", ...); an unknown name fails the asset.
  static std::vector<EOwner> ReadKinds(const engine::JsonReader& reader, const std::string& field);
};

class IneBot : public engine::Component, public BotPurse {
  ENGINE_COMPONENT(IneBot)
 public:
  enum class BotStatus : int { Idle = 0, Aiming = 1, Switching = 2, Bossing = 3 };
  /// Bots act only while this is set; the mode's start clears it and the bot check sets it again.
  static bool botsAllowed;
  static constexpr float kFireConeDegrees = 10;
  static const char* const BotNames[3];
  /// The name of the bot at that place after the players: the built-in names, then the same
  /// names numbered ("Mirel 2"), so no two bots of a room share one.
  static std::string GetBotName(int botId);

  // [SECTION] Designer data
  std::vector<std::shared_ptr<ScriptableBotAction>> actions;
  /// Index into `actions` of the action started at once; -1 for none.
  int initialAction = -1;
  std::vector<EOwner> priorityTargets;
  /// 0-based places in the skin catalogue the bot may wear.
  std::vector<uint8_t> listSkinIds;
  float scanDelay = 2, minIdleTime = 3, maxIdleTime = 10, maxIdleYAngle = 90;

  // [SECTION] State
  int BotIndex = 0;
  std::string Nickname;
  MatchStats stats;
  int CurrentTier = 0;
  /// The seat of the shared ship a co-op crew bot holds.
  uint8_t TurretIndex = 0;
  /// Set aside (a player took its place); a suspended bot does nothing.
  bool suspended = false;
  ScriptableBotAction* CurrentAction = nullptr;
  BotActionPriority ActionPriority = BotActionPriority::Low;
  engine::Ref<UpgradeTurret> CurrentTurret;
  NetModeSettings* netModeSettings = nullptr;
  int globalSpotIndex = 0;
  int localTurretIndex = 0;
  std::vector<engine::Ref<NetTurret>> botTurrets;
  BotStatus status = BotStatus::Idle;
  float timerIdle = 0, timerScan = 0;
  engine::Ref<NetTurret> currentNetTurret;
  engine::Ref<ZWeapon> currentWeapon;
  engine::Ref<engine::Transform> currentBarrel;
  bool isShooting = false;
  engine::Ref<NetShip> targetShip;
  /// The point the current turret is told to aim at.
  engine::Vector3 aimPoint{0, 0, 0};
  /// What the bot's weapons count (shots, hits, kills); copied into its statistics line.
  std::shared_ptr<PlayerStats> shotStats = std::make_shared<PlayerStats>();
  ScriptableBotAction* prevAction = nullptr;
  BotActionPriority prevPriority = BotActionPriority::Low;

  std::string ProNickname() const;
  bool IsSuspended() const { return suspended; }
  virtual void SetSuspended(bool value) { suspended = value; }

  /// Takes its place, name, purse and start turret, copies its actions, then switches its
  /// object on.
  virtual void Init(int botIndex, ShipManager* manager);
  bool StartAction(ScriptableBotAction* action, BotActionPriority priority);
  /// A new turret on an own spot (another model on a taken one), which becomes current.
  void MountTurret(int turretIndex, int localSpot);
  /// One of the bot's turrets is that catalogue turret.
  bool TurretExist(const std::string& turretName) const;
  int GetNextSpot() const;
  /// A random ship of the first wanted kind that has one within the current turret's reach; when
  /// none is that near, a random ship of the first wanted kind that has any (then any ship).
  NetShip* GetPriorityTarget();
  /// The ship is within the current turret's attack distance (its shots reach no further).
  bool InReach(const NetShip& ship) const;
  /// May the current weapon fire at the aim point now: not overheated, within the cone, and the
  /// target within reach.
  bool MayFire() const;

  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  virtual void ProcessIdle();
  virtual void ProcessAiming();

 private:
  void DressRandomSkin();
  void StopFiring();
  void SetFiring(bool fire);
  std::vector<engine::Ref<NetShip>>* LiveShips() const;
  ShipManager* shipManager_ = nullptr;
};

}  // namespace spacetd

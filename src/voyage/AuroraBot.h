// AuroraBot: a computer crew member of the co-op voyage. The master runs one in each free crew
// place: it claims a free bot seat of the shared ship through its own seat object, picks targets
// from the enemy lists by the seat's priorities, leads its shots, checks its line of fire (a
// target hidden behind the ship's hull for four checks in a row is given up for another), fires
// only within 250 units, fires at the boss's modules while the boss flies, changes seat after an
// idle spell or a while at the boss, leaves its seat to a player who takes it, and buys seat
// turret and ship upgrades with its own purse through its two actions. What it hunts comes from
// the seat (TurretBotSettings); the template comes from the asset "Voyage/CrewBot":
//   {"scanDelay": 2, "minAttackDistance": 250, "minSwitchDelay": 10, "switchTime": 2, "raycastTime": 1,
//    "maxRaycasts": 3, "raycastLayers": [10], "turretChangeTime": 30, "initialAction": 0,
//    "actions": [{"type": "ActionShipUpgrade", ...}, {"type": "ActionShipTurUpgrade", ...}]}
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Timer.h"
#include "multiplayer/IneBot.h"
#include "platform/math/AnimationCurve.h"

namespace spacetd {

class NetShipPlayer;
class NetShipV2;
class NetView;
class ShipManagerV2;
class PlayerShip;
class ShipTurretData;
class Station;
class TurretBotSettings;
class ZTurretSystem;

/// One module of the boss as a crew bot sees it.
struct BotBossModule {
  engine::Ref<engine::Component> module;
  engine::Ref<engine::Transform> transform;
  float health = 0;
  /// Half the thinnest side of its biggest box (0: unknown): aim points farther than this from
  /// its middle may miss it.
  float halfSize = 0;
};

/// Where the crew bots learn about the boss: whether one flies (the enabled AuroraBossShip), and
/// its modules with health left. A test may stand in for the boss through the two functions.
struct BotBossSource {
  static inline std::function<bool()> Exists;
  static inline std::function<std::vector<BotBossModule>()> Modules;
  static bool BossExists();
  static std::vector<BotBossModule> LiveModules();
};

/// The crew bot template's designer data.
class AuroraBotProfile : public IneBotProfile {
 public:
  float minAttackDistance = 250, minSwitchDelay = 10, switchTime = 2, raycastTime = 1, turretChangeTime = 30;
  int maxRaycasts = 3;
  uint32_t raycastLayer = 0;

  void ApplyTo(class AuroraBot& bot) const;
  void Load(const engine::JsonReader& reader) override;
  /// Registers the asset class and the crew bots' action kinds.
  static void RegisterClasses();
};

class AuroraBot : public IneBot {
  ENGINE_COMPONENT(AuroraBot)
 public:
  /// Half-angle of the cone the barrel must point within before the bot fires.
  static constexpr float kFireCone = 10;
  /// How far the line-of-fire check looks.
  static constexpr float kRayLength = 150;
  /// The boss modules are aimed at a random point this far around them.
  static constexpr float kModuleSpread = 15;
  /// The seen velocity is the movement over about this long (seconds): ships that move in the
  /// frame rather than the fixed step would make a single step's movement swing.
  static constexpr float kLeadWindow = 0.25f;
  /// A step faster than this is a jump, not a flight.
  static constexpr float kMaxLeadSpeed = 400;

  /// Where a shot from `shooter` at `shotSpeed` meets a target at `target` flying at `velocity`
  /// (the target itself when they never meet).
  static engine::Vector3 LeadPoint(const engine::Vector3& shooter, float shotSpeed, const engine::Vector3& target,
                                   const engine::Vector3& velocity);

  // [SECTION] Designer data
  std::string netPlayerPrefab = "NetShipPlayer";
  float minAttackDistance = 250;
  float minSwitchDelay = 10;
  float switchTime = 2;
  float raycastTime = 1;
  int maxRaycasts = 3;
  /// The layers that block a shot (the ship's own hull).
  uint32_t raycastLayer = 0;
  float turretChangeTime = 30;

  // [SECTION] Run-time
  engine::Ref<PlayerShip> playerShip;
  engine::Ref<NetShipPlayer> netPlayer;
  /// The held seat's index; -1 while the bot holds none.
  int spotId = -1;
  engine::Ref<NetView> view;
  engine::Ref<ZTurretSystem> turretSystem;
  Timer switchTimer, delayTimer, raycastTimer, turretChangeTimer;
  /// One live enemy list per entry of the seat's priorities.
  std::vector<std::vector<engine::Ref<NetShipV2>>*> _priorityLists;
  engine::Ref<NetShipV2> targetShipV2;
  float sqrDistance = 250 * 250;
  engine::Vector3 dist{0, 0, 0};
  /// Blocked line-of-fire checks in a row.
  int raycastCounter = 0;
  BotBossModule targetModule;
  engine::Vector3 randomPoint{0, 0, 0};
  bool raycastOk = false;

  ShipTurretData* currentTurret() const;
  bool HoldsSeat() const { return currentTurret() != nullptr; }
  BotStatus Status() const { return status; }

  void SetSuspended(bool value) override;
  void Init(int botIndex, ShipManager* manager) override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  /// A player took a seat: when it is this bot's, the bot leaves it.
  void OnRelease(ShipTurretData* seat);
  void InitTurret(int seatIndex);
  void ReleaseTurret();
  void InitPriorityLists(const TurretBotSettings* settings);
  /// A random ship of the first priority list that has any (not scared, within the seat's angle
  /// when it checks one), never `except`.
  NetShipV2* GetPriorityTargetV2(NetShipV2* except = nullptr);
  /// One of the boss's live modules (within the seat's angle when it checks one), or none.
  /// A live module other than `except` (any live one when none is given).
  BotBossModule GetBossModule(engine::Transform* except = nullptr);
  bool CheckSeeTarget();
  bool CheckSeeBoss();
  void ProcessSwitching();
  void ProcessBossing();
  void ProcessIdle() override;
  void ProcessAiming() override;

  /// The seat turret's and the ship's upgrades as the bot buys them: to every peer (buffered) on
  /// the ship's object, or straight onto the turret and the station without a room.
  void SendSeatUpgrade(uint8_t attributeIndex);
  void SendShipUpgrade(uint8_t upgradeId);

 private:
  void SendFeedLine(bool connected);
  void LoseTarget();
  void LeaveBoss();
  void SetFire(bool fire);
  void StopFire();
  void SetTargetPoint(const engine::Vector3& point);
  engine::Vector3 SeatPosition() const;
  bool Aligned(const engine::Vector3& toTarget) const;
  bool WithinSeatAngle(const engine::Vector3& point) const;
  /// Something of `raycastLayer` lies on the line from the barrel to the aim point.
  bool RayBlocked();
  bool ModuleAlive(const BotBossModule& module) const;
  void SyncStats();
  uint64_t releaseSubscription_ = 0;
  /// The enemy list owner the priority lists point into.
  engine::Ref<ShipManagerV2> listsOf_;
  /// The aimed ship and where it was at the aiming steps of the last `kLeadWindow`, oldest first.
  engine::Ref<NetShipV2> trackedShip_;
  std::deque<std::pair<float, engine::Vector3>> trackedPath_;
  /// Its velocity over that path; zero until it has been seen twice.
  engine::Vector3 SeenVelocity(NetShipV2* target, const engine::Vector3& at);
};

/// Buys levels of the seat turret, an attribute at a time, drawn by the rows' weights.
class ActionShipTurUpgrade : public ScriptableBotAction {
 public:
  std::unique_ptr<ScriptableBotAction> Clone() const override { return std::make_unique<ActionShipTurUpgrade>(*this); }
  const char* Kind() const override { return "ActionShipTurUpgrade"; }
  /// Row i weighs the seat turret's upgrade attribute i.
  std::vector<BotAttrSetup> listAttrs;
  int selectedAttrIndex = -1;

  void SelectRandAttr();
  void Init(IneBot& bot) override;
  void Check() override;
  bool IsFinished() override;
  void Load(const engine::JsonReader& reader) override;

 private:
  AuroraBot* Bot() const;
};

/// Buys a level of the ship's hull or repair, more likely the lower its health.
class ActionShipUpgrade : public ScriptableBotAction {
 public:
  std::unique_ptr<ScriptableBotAction> Clone() const override { return std::make_unique<ActionShipUpgrade>(*this); }
  const char* Kind() const override { return "ActionShipUpgrade"; }
  engine::AnimationCurve upgradeHull, upgradeRepair;
  engine::Ref<Station> station;
  float valHull = 0, valRepair = 0;
  bool doHull = false;

  void Init(IneBot& bot) override;
  void Check() override;
  bool IsFinished() override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

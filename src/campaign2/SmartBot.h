// SmartBot: aims and fires a ship turret by itself. It glances around while idle, picks a target
// from the round director's live lists by its turret's priorities (BotPriority) and the side of
// the ship its spot guards, leads projectile targets, checks with a ray that nothing blocks the
// shot, fires while the barrel points within a small angle of the aim point, looks again for a
// better target while it aims at a fighter, and cools its weapon at the power split's rate.
#pragma once
#include <map>
#include <vector>

#include "campaign2/SmartSpawner.h"
#include "core/EOwner.h"
#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace spacetd {

class BotPriority;
class ShipModule;
class TurretSpot;
class UpgradeTurret;
class ZWeapon;

enum class BotStatus { Idle = 0, Aiming = 1, Switching = 2, Bossing = 3 };

class SmartBot : public engine::Component {
  ENGINE_COMPONENT(SmartBot)
 public:
  /// Layers 11 and 14: what a visibility ray may be blocked by.
  static constexpr uint32_t kRaycastLayer = 0x4800;
  static constexpr float kRayLength = 150;

  engine::Ref<UpgradeTurret> turret;
  engine::Ref<ShipModule> module;
  engine::Ref<BotPriority> botPriority;

  BotStatus status = BotStatus::Idle;
  float minAngleToShoot = 5;
  float raycastTime = 0.5f;
  int maxRaycasts = 3;
  uint32_t raycastLayer = kRaycastLayer;
  float fighterScanDelay = 5;
  float scanDelay = 2;
  float minIdleTime = 3, maxIdleTime = 10;
  float maxIdleYAngle = 90;

  engine::Ref<SmartShip> targetShip;
  bool isShooting = false;
  bool isVisible = false;
  int raycastCounter = 0;
  /// The director's live lists of the prioritised kinds, first priority first.
  std::vector<const SmartShipList*> priorityLists;
  std::map<EOwner, int> shipTypeToPriority;
  bool scanFighterRunning = false;

  /// Rebuilds the lists from a seven-entry priority list (see BotPriority).
  void OnPriorityUpdate(const std::vector<int>& list);
  /// A target by the priorities and the spot's side; null when none qualifies.
  SmartShip* GetPriorityTarget();
  SmartShip* PriorityAngle(const engine::Vector3& apex, const engine::Vector3& axis, float angle);
  SmartShip* PriorityRandom();
  /// How far the weapon's shots carry: a projectile's or rocket's speed times its life, a
  /// laser's beam length; 0 for no weapon.
  static float WeaponReach(const ZWeapon* weapon);
  /// The reach of this bot's turret.
  float Reach() const;
  /// Whether the ship lies within the turret's reach (distance only).
  bool InReach(const SmartShip* ship) const;
  /// Whether the bot could shoot the ship: on its spot's side, within reach, its module intact.
  bool CanReach(const SmartShip* ship) const;
  void GoToAim();
  void GoToIdle();
  bool CheckSeeTarget();
  /// The priority number of a kind: 0 when it has none.
  int PriorityOf(EOwner kind) const;
  engine::Vector3 AimPoint() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void IdleStep();
  void AimStep();
  void SetFire(bool fire);
  engine::Routine ScanFighter();
  TurretSpot* Spot() const;
  /// The cone of the spot's side: false when the side has none (any direction).
  bool SideCone(engine::Vector3& apex, engine::Vector3& axis, float& angle) const;
  /// A target from the first priority list with candidates in the cone (when `cone`), preferring
  /// the ships in reach over every list before falling back to the nearest list of any distance.
  SmartShip* Pick(bool cone, const engine::Vector3& apex, const engine::Vector3& axis, float angle);
  /// While the target is out of reach, another target in reach is looked for now and then.
  void RecheckReach(SmartShip* target);
  engine::Transform* Barrel() const;

  Timer idleTimer_, scanTimer_, rayTimer_, reachTimer_;
  engine::RoutineHandle scanFighter_;
  engine::Vector3 aimPoint_{0, 0, 0};
};

}  // namespace spacetd

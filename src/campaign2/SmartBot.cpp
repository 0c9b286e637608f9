// SmartBot.
#include "campaign2/SmartBot.h"

#include <cmath>

#include "campaign2/BotPriority.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/ShipModule.h"
#include "campaign2/SmartShip.h"
#include "campaign2/TurretSpot.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "core/ZWeaponLaser.h"
#include "core/ZWeaponProjectile.h"
#include "core/ZWeaponRocket.h"
#include "enemies/FlockGroup.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"

namespace spacetd {

namespace {

// Runs one turret as a two-state machine: idle, it glances about and scans for ships; aiming, it
// tracks one target and fires when the barrel is lined up and the view is clear. FixedUpdate picks
// the step by status, and GoToAim and GoToIdle make the changes between states; targetShip must be
// set before GoToAim, which reads it. Targets come from Pick, which walks priorityLists in the
// order that OnPriorityUpdate built. While the target is a fighter, the ScanFighter routine also
// looks for something more important.
bool Alive(const SmartShip* ship) { return ship && ship->gameObject()->activeInHierarchy(); }

// The angle in degrees between two directions; 0 when either is degenerate.
float AngleBetween(const engine::Vector3& a, const engine::Vector3& b) {
  float lengths = engine::Vec3::Magnitude(a) * engine::Vec3::Magnitude(b);
  if (lengths < 1e-15f) return 0;
  float cosine = engine::Vec3::Dot(a, b) / lengths;
  // Rounding can push the cosine slightly outside -1 to 1, where acos gives no number.
  cosine = cosine < -1 ? -1 : (cosine > 1 ? 1 : cosine);
  return std::acos(cosine) * 57.29578f;
}

// Where a shot of `speed` fired from `from` now meets a target at `at` moving at `velocity`.
engine::Vector3 Intercept(const engine::Vector3& from, const engine::Vector3& at, const engine::Vector3& velocity, float speed) {
  // A weapon without a shot speed cannot lead, and a target that is nearly still needs no lead.
  if (speed <= 0 || engine::Vec3::SqrMagnitude(velocity) < 1e-4f) return at;
  engine::Vector3 d = at - from;
  // Solves |d + velocity * t| = speed * t for the flight time t. A target 100 ahead crossing at
  // 30, with shots at 50, gives a = -1600, b = 0, c = 10000 and t = 2.5, so the aim point lies 75
  // to the side.
  float a = engine::Vec3::Dot(velocity, velocity) - speed * speed;
  float b = 2 * engine::Vec3::Dot(d, velocity);
  float c = engine::Vec3::Dot(d, d);
  float t = -1;
  // When target and shot are equally fast the square term vanishes and the equation is linear;
  // dividing by 2 * a would blow up.
  if (std::fabs(a) < 1e-6f) {
    if (std::fabs(b) > 1e-6f) t = -c / b;
  } else {
    float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      float root = std::sqrt(disc);
      float t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
      // Takes the earlier of the meeting times that lie in the future. If neither does, t stays at
      // or below zero and the target's present position is used.
      t = (t1 > 0 && (t1 < t2 || t2 <= 0)) ? t1 : t2;
    }
  }
  return t > 0 ? at + velocity * t : at;
}

}  // namespace

// [SECTION] Set-up

void SmartBot::Awake() {
  if (!turret) turret = GetComponent<UpgradeTurret>();
  if (!botPriority) botPriority = GetComponent<BotPriority>();
  if (BotPriority* priority = botPriority.Get()) {
    if (priority->ChangeMinAngle()) minAngleToShoot = priority->MinAngleToShoot();
    priority->OnUpdate.Subscribe([this](const std::vector<int>& list) { OnPriorityUpdate(list); }, this);
    OnPriorityUpdate(priority->GetPriorityList());
  } else {
    // A turret without a BotPriority still needs a ranking, or Pick would have no lists to search.
    BotPriority defaults;
    defaults.SetDefaultValues();
    OnPriorityUpdate(defaults.GetPriorityList());
  }
  if (!module) module = GetComponentInParent<ShipModule>(true);
  // Without a module there is nothing to say whether the turret has power, so the bot switches
  // itself off.
  if (!module) SetEnabled(false);
}

void SmartBot::OnEnable() {
  UpgradeTurret* own = turret.Get();
  if (!own) return;
  // The module passes on later changes of the factor; a turret enabled between changes takes the
  // current one here.
  if (PowerWidget* power = PowerWidget::Instance())
    if (ZWeapon* weapon = own->Weapon()) weapon->DamageFactor = power->DamageFactor;
}

// No more fixed steps run once disabled, so a weapon left firing would not be stopped by them.
void SmartBot::OnDisable() { SetFire(false); }

void SmartBot::OnDestroy() {
  if (BotPriority* priority = botPriority.Get()) priority->OnUpdate.UnsubscribeOwner(this);
}

// Entry i of the list is the rank of kind kKinds[i], and rank 1 comes first: {2, 1, 3} puts the
// second kind first, then the first, then the third. When two kinds share a rank the earlier one
// wins, and ranks of 0 or above the list's size are left out. The stored pointers lead to the
// director's own lists, so ships that join them later are found too.
void SmartBot::OnPriorityUpdate(const std::vector<int>& list) {
  priorityLists.clear();
  shipTypeToPriority.clear();
  SmartSpawner* director = SmartSpawner::Instance();
  for (int value = 1; value <= static_cast<int>(list.size()); ++value) {
    for (size_t i = 0; i < list.size() && i < BotPriority::kCount; ++i) {
      if (list[i] != value) continue;
      EOwner kind = BotPriority::kKinds[i];
      shipTypeToPriority[kind] = value;
      if (director)
        if (SmartShipList* live = director->GetShipsByType(kind)) priorityLists.push_back(live);
      break;
    }
  }
}

// Gives 0 for a kind without a rank. OnPriorityUpdate counts from 1, so such a kind stays unranked
// when FixedUpdate feeds the ranks back in.
int SmartBot::PriorityOf(EOwner kind) const {
  auto found = shipTypeToPriority.find(kind);
  return found == shipTypeToPriority.end() ? 0 : found->second;
}

TurretSpot* SmartBot::Spot() const { return GetComponentInParent<TurretSpot>(true); }

engine::Transform* SmartBot::Barrel() const {
  UpgradeTurret* own = turret.Get();
  ZTurretSystem* tracking = own ? own->TurretSystem() : nullptr;
  if (tracking && tracking->dummyBarrelModel) return tracking->dummyBarrelModel.Get();
  return transform();
}

// [SECTION] The fixed step

void SmartBot::FixedUpdate() {
  UpgradeTurret* own = turret.Get();
  if (!own) return;
  ZTurretSystem* tracking = own->TurretSystem();
  ShipModule* home = module.Get();
  // A damaged module has idle turrets: tracking goes off, firing stops, and the return also skips
  // the cooling below. Tracking comes back in the first step after the module is fixed.
  if (!home || home->IsDamaged) {
    if (tracking) tracking->track = TTrack::off;
    SetFire(false);
    return;
  }
  if (tracking) tracking->track = TTrack::net;
  // A bot made before the round director started takes the director's lists once it exists.
  if (priorityLists.size() != shipTypeToPriority.size() && SmartSpawner::Instance()) {
    // The ranks are copied out first, because OnPriorityUpdate clears the map they are read from.
    std::vector<int> list(BotPriority::kCount, 0);
    for (int i = 0; i < BotPriority::kCount; ++i) list[static_cast<size_t>(i)] = PriorityOf(BotPriority::kKinds[i]);
    OnPriorityUpdate(list);
  }
  if (status == BotStatus::Aiming)
    AimStep();
  else
    IdleStep();
  // Cooling runs in both states, so an overheated weapon recovers while the bot keeps tracking.
  if (PowerWidget* power = PowerWidget::Instance())
    if (ZWeapon* weapon = own->Weapon()) weapon->DoCooling(power->CoolingRate * engine::Time::fixedDeltaTime());
}

void SmartBot::IdleStep() {
  UpgradeTurret* own = turret.Get();
  ZTurretSystem* tracking = own->TurretSystem();
  if (idleTimer_.IsFinished()) {
    idleTimer_.Activate(engine::Random::Range(minIdleTime, maxIdleTime));
    float yaw = engine::Random::Range(-maxIdleYAngle, maxIdleYAngle);
    float pitch = engine::Random::Range(-60.0f, 30.0f);
    engine::Transform* base = tracking && tracking->dummyBaseModel ? tracking->dummyBaseModel.Get() : transform();
    engine::Vector3 glance = engine::Quat::Euler(0, yaw, 0) * (engine::Quat::Euler(pitch, 0, 0) * base->forward());
    if (tracking) tracking->TargetVector = glance * 100.0f;
  }
  Campaign2* campaign = Campaign2::Instance();
  if (scanTimer_.IsFinished() && campaign && campaign->Mode == ECampaignMode::Battle) {
    // The random factor spreads the scans of many turrets over different steps.
    scanTimer_.Activate(scanDelay * engine::Random::Range(1.0f, 2.0f));
    if (SmartShip* found = GetPriorityTarget()) {
      targetShip = found;
      GoToAim();
    }
  }
}

engine::Vector3 SmartBot::AimPoint() const {
  SmartShip* target = targetShip.Get();
  // Without a target the last aim point is kept, so the barrel has somewhere to point.
  if (!target) return aimPoint_;
  engine::Vector3 at = target->transform()->position();
  UpgradeTurret* own = turret.Get();
  ZWeapon* weapon = own ? own->Weapon() : nullptr;
  // Only projectile weapons lead their target; the others aim at where it is now. A target without
  // a body counts as standing still.
  if (weapon && weapon->GetWeaponType() == EWeaponType::Projectile) {
    engine::Vector3 velocity(0, 0, 0);
    if (engine::Rigidbody* body = target->rb()) velocity = body->velocity;
    return Intercept(Barrel()->position(), at, velocity, weapon->GetBulletSpeed());
  }
  return at;
}

void SmartBot::AimStep() {
  SmartShip* target = targetShip.Get();
  if (!Alive(target) || target->Scared) {
    // A lost fighter is replaced by another of its flock, so the turret stays on the group without
    // a new scan. Any other lost target, or a flock with no fit member, sends the bot to idle.
    if (!target || target->shipType != EOwner::Fighter) return GoToIdle();
    engine::Transform* other = target->Group ? target->Group->GetRandomBoid() : nullptr;
    SmartShip* replacement = other ? other->gameObject()->GetComponent<SmartShip>() : nullptr;
    if (!Alive(replacement) || replacement->Scared) return GoToIdle();
    targetShip = target = replacement;
    // The bot remains in the aiming state and does not pass through GoToAim, so the tracking
    // system is given its new target here.
    if (ZTurretSystem* tracking = turret->TurretSystem()) tracking->target = target->gameObject();
  }
  RecheckReach(target);
  // RecheckReach may have switched targetShip, so the old pointer is read again before aiming.
  target = targetShip.Get();
  // Stored as well as used, because CheckSeeTarget casts its ray towards this point.
  aimPoint_ = AimPoint();
  UpgradeTurret* own = turret.Get();
  if (ZTurretSystem* tracking = own->TurretSystem()) tracking->TargetVector = aimPoint_;
  ZWeapon* weapon = own->Weapon();
  if (weapon && weapon->IsOverheated()) {
    isShooting = false;
  } else {
    engine::Transform* barrel = Barrel();
    isShooting = AngleBetween(barrel->forward(), aimPoint_ - barrel->position()) < minAngleToShoot;
    // The ray is cast only when the barrel is lined up and the timer has run out; in between,
    // isVisible keeps the last answer.
    if (isShooting && rayTimer_.IsFinished()) isVisible = CheckSeeTarget();
  }
  // CheckSeeTarget can send the bot to idle in this same step, so the status is tested once more
  // before firing.
  SetFire(isShooting && isVisible && status == BotStatus::Aiming);
}

void SmartBot::SetFire(bool fire) {
  UpgradeTurret* own = turret.Get();
  ZWeapon* weapon = own ? own->Weapon() : nullptr;
  // Calls the weapon only on a change, since AimStep asks for the same state step after step.
  if (weapon && weapon->IsShooting() != fire) weapon->Shoot(fire);
}

// [SECTION] Targets

bool SmartBot::SideCone(engine::Vector3& apex, engine::Vector3& axis, float& angle) const {
  TurretSpot* spot = Spot();
  ModuleController* ship = ModuleController::Instance();
  if (!spot || !ship) return false;
  engine::Transform& hull = *ship->transform();
  engine::Transform& place = *spot->transform();
  angle = 90;
  switch (spot->targetSide) {
    case EEnemySide::Left: apex = hull.position(), axis = -hull.right(); return true;
    case EEnemySide::Right: apex = hull.position(), axis = hull.right(); return true;
    case EEnemySide::ForwardAngle: apex = place.position(), axis = place.forward(), angle = spot->maxAngle; return true;
    case EEnemySide::UpAngle: apex = place.position(), axis = place.up(), angle = spot->maxAngle; return true;
    case EEnemySide::Top: apex = hull.position(), axis = hull.up(); return true;
    case EEnemySide::Bottom: apex = hull.position(), axis = -hull.up(); return true;
    default: return false;
  }
}

SmartShip* SmartBot::GetPriorityTarget() {
  engine::Vector3 apex(0, 0, 0), axis(0, 0, 1);
  float angle = 180;
  if (!SideCone(apex, axis, angle)) return PriorityRandom();
  return PriorityAngle(apex, axis, angle);
}

SmartShip* SmartBot::PriorityAngle(const engine::Vector3& apex, const engine::Vector3& axis, float angle) {
  return Pick(true, apex, axis, angle);
}

SmartShip* SmartBot::PriorityRandom() { return Pick(false, {0, 0, 0}, {0, 0, 1}, 180); }

SmartShip* SmartBot::Pick(bool cone, const engine::Vector3& apex, const engine::Vector3& axis, float angle) {
  std::vector<SmartShip*> candidates;
  // A turret never settles on a target its shots cannot carry to while another one is in reach.
  for (bool reachOnly : {true, false}) {
    for (const SmartShipList* list : priorityLists) {
      candidates.clear();
      for (const auto& entry : *list) {
        SmartShip* ship = entry.Get();
        if (!Alive(ship) || ship->Scared) continue;
        if (cone && AngleBetween(ship->transform()->position() - apex, axis) > angle) continue;
        if (reachOnly && !InReach(ship)) continue;
        candidates.push_back(ship);
      }
      // Ships of equal rank are drawn at random, so turrets with the same ranking do not all pick
      // the first in the list.
      if (!candidates.empty()) return candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    }
  }
  return nullptr;
}

float SmartBot::WeaponReach(const ZWeapon* weapon) {
  if (!weapon) return 0;
  if (auto* laser = dynamic_cast<const ZWeaponLaser*>(weapon)) return laser->maxDistance;
  // A shot carries as far as its speed times its lifetime: 50 for 3 seconds reaches 150.
  if (auto* gun = dynamic_cast<const ZWeaponProjectile*>(weapon)) return gun->velocity * gun->lifeTime;
  if (auto* rockets = dynamic_cast<const ZWeaponRocket*>(weapon)) return rockets->velocity * rockets->lifeTime;
  // An unlisted weapon has no reach, so its targets come from the second pass of Pick.
  return 0;
}

float SmartBot::Reach() const {
  UpgradeTurret* own = turret.Get();
  return own ? WeaponReach(own->Weapon()) : 0;
}

bool SmartBot::InReach(const SmartShip* ship) const {
  if (!ship) return false;
  float reach = Reach();
  // Compares squares to avoid a root; the distance is measured from the barrel, not from the
  // module.
  return engine::Vec3::SqrMagnitude(ship->transform()->position() - Barrel()->position()) <= reach * reach;
}

// Answers for a given ship without changing the bot's target or state. It tests module, reach and
// cone, but not rank or line of sight.
bool SmartBot::CanReach(const SmartShip* ship) const {
  ShipModule* home = module.Get();
  if (!Alive(ship) || !home || home->IsDamaged || !InReach(ship)) return false;
  engine::Vector3 apex(0, 0, 0), axis(0, 0, 1);
  float angle = 180;
  return !SideCone(apex, axis, angle) || AngleBetween(ship->transform()->position() - apex, axis) <= angle;
}

void SmartBot::RecheckReach(SmartShip* target) {
  if (!reachTimer_.IsFinished()) return;
  reachTimer_.Activate(scanDelay);
  if (InReach(target)) return;
  SmartShip* next = GetPriorityTarget();
  // Pick may return a distant ship when nothing is near, and swapping one target out of reach for
  // another gains nothing, so the present one is kept.
  if (!next || next == target || !InReach(next)) return;
  // GoToAim can start the fighter scan but does not end one, so it has to be stopped here when the
  // new target is of another kind.
  if (next->shipType != EOwner::Fighter && scanFighterRunning) {
    StopRoutine(scanFighter_);
    scanFighterRunning = false;
  }
  targetShip = next;
  GoToAim();
}

void SmartBot::GoToAim() {
  status = BotStatus::Aiming;
  SmartShip* target = targetShip.Get();
  if (ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr) tracking->target = target ? target->gameObject() : nullptr;
  // The shortened random wait keeps turrets that aim together from casting their rays in the same
  // step.
  rayTimer_.Activate(raycastTime * engine::Random::Range(0.5f, 1.0f));
  // Clears the answer for the previous target; the turret holds its fire until a ray towards the
  // new one comes back clear.
  isVisible = false;
  // The flag keeps a change from one fighter to another from starting a second scan.
  if (target && target->shipType == EOwner::Fighter && !scanFighterRunning) {
    scanFighterRunning = true;
    scanFighter_ = StartRoutine(ScanFighter());
  }
}

void SmartBot::GoToIdle() {
  status = BotStatus::Idle;
  // Waits between half and all of scanDelay, so a bot that just lost its target does not search
  // again in the next step.
  scanTimer_.Activate(engine::Random::Range(scanDelay / 2, scanDelay));
  targetShip = nullptr;
  if (ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr) tracking->target = nullptr;
  isShooting = false;
  SetFire(false);
  if (scanFighterRunning) {
    StopRoutine(scanFighter_);
    scanFighterRunning = false;
  }
}

bool SmartBot::CheckSeeTarget() {
  rayTimer_.Activate(raycastTime);
  engine::Transform* barrel = Barrel();
  engine::Vector3 direction = engine::Vec3::Normalized(aimPoint_ - barrel->position());
  engine::RaycastResult hit;
  // Nothing on the blocking layers lies along the ray, so the view is clear and the count of
  // blocked tries starts over.
  if (!engine::Physics::Raycast(barrel->position(), direction, hit, kRayLength, raycastLayer)) {
    raycastCounter = 0;
    return true;
  }
  // Puts up with maxRaycasts blocked rays in a row: with 3, the first three hold fire and the
  // fourth looks for another target.
  if (++raycastCounter <= maxRaycasts) return false;
  raycastCounter = 0;
  SmartShip* next = GetPriorityTarget();
  if (!next) {
    GoToIdle();
    return false;
  }
  if (next->shipType != EOwner::Fighter && scanFighterRunning) {
    StopRoutine(scanFighter_);
    scanFighterRunning = false;
  }
  targetShip = next;
  GoToAim();
  // False even with a new target, because the caller stores this result in isVisible and the new
  // line of fire has not been tested.
  return false;
}

engine::Routine SmartBot::ScanFighter() {
  for (;;) {
    co_await engine::Wait::Seconds(fighterScanDelay * engine::Random::Range(0.5f, 1.5f));
    SmartShip* found = GetPriorityTarget();
    if (!found) continue;
    SmartShip* current = targetShip.Get();
    // A lower number is more important, so 100 lets a ranked ship replace a missing target.
    int currentPriority = current ? PriorityOf(current->shipType) : 100;
    if (PriorityOf(found->shipType) < currentPriority) {
      // Cleared before GoToAim, so that it can start a fresh scan if the new target is a fighter;
      // this routine ends itself right after.
      scanFighterRunning = false;
      targetShip = found;
      GoToAim();
      co_return;
    }
  }
}

}  // namespace spacetd

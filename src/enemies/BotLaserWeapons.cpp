// The enemy beam weapons.
#include "enemies/BotLaserWeapons.h"

#include "core/BattleHub.h"
#include "core/Station.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/VolumetricLine.h"

namespace spacetd {

// [SECTION] What the beams share

void BeamWeapon::InitWeapon() {
  BotWeapon::InitWeapon();
  // The base set-up runs on each call, but the objects below are made once; a second pass would
  // leave the first set without an owner.
  if (made_) return;
  made_ = true;
  // The targets and the station of the scene the weapon is in: the hub's in the campaign, the
  // mode's targets and the scene's station elsewhere.
  enemyTargets = SpaceShip::ModeTargets();
  BattleHub* hub = BattleHub::Hub();
  station = hub && hub->station.Get() ? hub->station.Get() : engine::World::FindObjectOfType<Station>();
  if (engine::GameObject* beam = ammoPrefab.Get()) {
    // Switched off before copying so the copy starts inactive as well; the source object stays off
    // afterwards.
    beam->SetActive(false);
    engine::GameObject* copy = engine::Instantiate(beam);
    copy->SetActive(false);
    laserObj = copy;
    if (auto* line = copy->GetComponentInChildren<engine::LineRenderer>(true)) {
      // SetLine hands over world positions, one for each end of the beam.
      line->useWorldSpace = true;
      line->widthMultiplier = laserWidth;
      line->SetPositionCount(2);
      laserLR = line;
    }
  }
  if (engine::GameObject* effect = hitEffectPrefab.Get()) {
    laserHit = engine::Instantiate(effect);
    laserHit->SetActive(false);
  }
  if (WantsCharge())
    if (engine::GameObject* effect = chargeEffectPrefab.Get()) {
      laserCharge = engine::Instantiate(effect);
      laserCharge->SetActive(false);
    }
}

void BeamWeapon::OnDisable() {
  if (laserIsOn) DisableLaser();
}

void BeamWeapon::OnDestroy() {
  // The copies are made without a parent, so they would outlive the weapon if it did not destroy
  // them here.
  for (engine::Ref<engine::GameObject>* made : {&laserObj, &laserHit, &laserCharge})
    if (engine::GameObject* object = made->Get()) engine::Destroy(object);
}

void BeamWeapon::DisableLaser() {
  for (engine::Ref<engine::GameObject>* made : {&laserObj, &laserHit, &laserCharge})
    if (engine::GameObject* object = made->Get()) object->SetActive(false);
  laserIsOn = false;
}

engine::Transform* BeamWeapon::RandomTarget() const {
  // Callers must accept null, both for an empty list and for an entry whose object is gone.
  if (enemyTargets.empty()) return nullptr;
  return enemyTargets[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(enemyTargets.size())))].Get();
}

engine::Transform* BeamWeapon::FarthestTarget() const {
  engine::Transform* best = nullptr;
  // Lies below any squared distance, so even a target at distance 0 is chosen over none.
  float bestSqr = -1;
  const engine::Vector3 from = transform()->position();
  for (const auto& entry : enemyTargets) {
    engine::Transform* point = entry.Get();
    if (!point) continue;
    const float sqr = engine::Vec3::SqrMagnitude(point->position() - from);
    if (sqr > bestSqr) {
      bestSqr = sqr;
      best = point;
    }
  }
  return best;
}

bool BeamWeapon::TargetInRange() const {
  engine::Transform* point = target.Get();
  // Compares squares, so sqrDist must be the squared range. Without a target the weapon counts as
  // out of range.
  return point && engine::Vec3::SqrMagnitude(point->position() - transform()->position()) < sqrDist();
}

void BeamWeapon::NewSpread() {
  // A larger accuracy value means a wider spread: 4 gives a pitch and a yaw between -2 and 2 each.
  const float pitch = engine::Random::Range(-0.5f, 0.5f) * accuracy;
  const float yaw = engine::Random::Range(-0.5f, 0.5f) * accuracy;
  randQuaternion = engine::Quat::Euler(pitch, yaw, 0);
}

void BeamWeapon::AimFrom(const engine::Vector3& origin) {
  engine::Transform* point = target.Get();
  // Without a target, or with one exactly at the origin, the direction becomes zero, and
  // FiringStep then casts no ray.
  const engine::Vector3 toward = point ? point->position() - origin : engine::Vector3(0, 0, 0);
  laserDirection = engine::Vec3::SqrMagnitude(toward) > 0 ? randQuaternion * engine::Vec3::Normalized(toward)
                                                          : engine::Vector3(0, 0, 0);
}

void BeamWeapon::SetLine(const engine::Vector3& from, const engine::Vector3& to) {
  if (engine::LineRenderer* line = laserLR.Get()) {
    line->SetPosition(0, from);
    line->SetPosition(1, to);
  }
}

void BeamWeapon::FiringStep(const engine::Vector3& origin) {
  // Growth and burn are both scaled by the fixed step, so one call stands for one physics step.
  const float step = engine::Time::fixedDeltaTime();
  // The ray is only as long as the beam has grown so far, so the beam needs time to reach a
  // distant target.
  const bool struck = engine::Vec3::SqrMagnitude(laserDirection) > 0 &&
                      engine::Physics::Raycast(origin, laserDirection, hit, laserDistance, hitLayer,
                                               engine::QueryTriggerInteraction::Ignore);
  if (struck) {
    // Cuts the beam back to the hit but leaves one step of growth, so the next ray can still reach
    // a surface that moves away. A hit at 40 with speed 100 and step 0.02 gives 42.
    laserDistance = hit.distance + ammoSpeed * step;
    if (engine::GameObject* effect = laserHit.Get()) {
      effect->transform().SetPosition(hit.point);
      effect->SetActive(true);
    }
    SetLine(origin, hit.point);
    // Whatever the ray met, the burn goes to the station.
    if (Station* burnt = station.Get()) {
      SpaceShip* owner = ship();
      // Damage is a rate per second: 50 at a step of 0.02 burns 1 per call. A weapon without a
      // ship burns as a Fighter.
      burnt->AddDamage(owner ? owner->shipType : EOwner::Fighter, EDamageType::Hit, damage * step, nullptr);
    }
    return;
  }
  if (engine::GameObject* effect = laserHit.Get()) effect->SetActive(false);
  laserDistance += ammoSpeed * step;
  SetLine(origin, origin + laserDirection * laserDistance);
}

// [SECTION] BotLaserWeapon

void BotLaserWeapon::OnEnable() {
  BotWeapon::OnEnable();
  // Makes the first in-range check after enabling count as a fresh entry into range.
  readyToShoot = false;
  // Until the first beam picks a random target, range is judged by the farthest one, so the weapon
  // waits until the others are in range too.
  target = FarthestTarget();
}

bool BotLaserWeapon::ReadyToShoot() {
  if (!isActiveAndEnabled()) return false;
  const bool inRange = TargetInRange();
  // Only on entering range: a random wait of up to initFireDelay keeps ships that arrive together
  // from firing in unison.
  if (inRange && !readyToShoot) timerDelay.Activate(engine::Random::Value() * initFireDelay);
  if (!inRange && readyToShoot && laserIsOn) DisableLaser();
  readyToShoot = inRange;
  return inRange;
}

void BotLaserWeapon::PrepareLaser() {
  target = RandomTarget();
  const engine::Vector3 from = transform()->position();
  // Collapses the line to a point before it is shown, so the previous beam's end points do not
  // appear.
  SetLine(from, from);
  if (engine::GameObject* beam = laserObj.Get()) beam->SetActive(true);
  laserDistance = 0;
  // Drawn once per beam; a new draw at each step would make the beam jitter.
  NewSpread();
  laserIsOn = true;
}

void BotLaserWeapon::Shoot() {
  if (laserIsOn) {
    // Aims anew at each step, so the beam follows both ship and target. It has no time limit and
    // burns until the weapon leaves range or is disabled.
    const engine::Vector3 from = transform()->position();
    AimFrom(from);
    FiringStep(from);
    return;
  }
  if (timerDelay.IsFinished()) PrepareLaser();
}

// [SECTION] BotLaser2Weapon

void BotLaser2Weapon::OnEnable() {
  BotWeapon::OnEnable();
  readyToShoot = false;
  target = RandomTarget();
}

bool BotLaser2Weapon::ReadyToShoot() {
  if (!isActiveAndEnabled()) return false;
  // The cooldown is part of readiness, so its end counts as a new entry and starts the next charge
  // or beam below.
  const bool ready = TargetInRange() && timerCooldown.IsFinished();
  if (ready && !readyToShoot) {
    target = RandomTarget();
    NewSpread();
    laserIsOn = true;
    if (hasCharging) {
      // States: 0 charges, 1 fires, 2 waits for the next start in ReadyToShoot.
      laserState = 0;
      timerCharge.Activate(chargeTime);
      PlaceCharge();
      if (engine::GameObject* charge = laserCharge.Get()) charge->SetActive(true);
    } else {
      laserState = 1;
      StartBeam();
    }
  }
  // Covers a target lost during charge or attack; after a completed attack Shoot has already
  // switched the laser off.
  if (!ready && readyToShoot && laserIsOn) DisableLaser();
  readyToShoot = ready;
  return ready;
}

void BotLaser2Weapon::PlaceCharge() {
  // Runs even without a charge effect, because the effect's place depends on the fresh
  // laserDirection.
  AimFrom(transform()->position());
  engine::GameObject* charge = laserCharge.Get();
  if (!charge) return;
  charge->transform().SetPosition(transform()->position() + laserDirection * chargePosition);
  if (engine::Transform* point = target.Get()) charge->transform().LookAt(point->position());
}

void BotLaser2Weapon::StartBeam() {
  const engine::Vector3 from = transform()->position();
  SetLine(from, from);
  if (engine::GameObject* beam = laserObj.Get()) beam->SetActive(true);
  laserDistance = 0;
  timerAttack.Activate(engine::Random::Range(minAttackTime, maxAttackTime));
}

void BotLaser2Weapon::Shoot() {
  switch (laserState) {
    case 0:
      if (timerCharge.IsFinished()) {
        laserState = 1;
        StartBeam();
      } else {
        PlaceCharge();
      }
      break;
    case 1:
      if (timerAttack.IsActive()) {
        const engine::Vector3 from = transform()->position();
        AimFrom(from);
        FiringStep(from);
        // The charge effect stays visible during the attack, so it has to move along with the
        // muzzle.
        if (laserCharge.Get()) PlaceCharge();
      } else {
        laserState = 2;
        // Starting the cooldown makes the next ReadyToShoot return false, which clears
        // readyToShoot and lets a new cycle begin later.
        timerCooldown.Activate(engine::Random::Range(minCooldown, maxCooldown));
        DisableLaser();
      }
      break;
    default:
      break;
  }
}

// [SECTION] BossLaserWeapon

void BossLaserWeapon::InitWeapon() {
  // Has to be read before the base call, which sets made_.
  const bool first = !made_;
  BeamWeapon::InitWeapon();
  if (!first) return;
  if (engine::GameObject* beam = laserObj.Get()) {
    // With no offset or rotation of its own, the beam object can take world end points as they
    // are.
    beam->transform().SetPositionAndRotation({0, 0, 0}, engine::Quat::Identity);
    laserVol = beam->GetComponentInChildren<engine::VolumetricLine>(true);
  }
  if (engine::GameObject* charge = laserCharge.Get()) charge->transform().LookAt(engine::Vector3(0, 0, -1));
}

void BossLaserWeapon::OnEnable() {
  BotWeapon::OnEnable();
  readyToShoot = false;
  target = RandomTarget();
}

engine::Vector3 BossLaserWeapon::ChargeOrigin() const {
  // Offset along the world's negative z, whichever way the ship is turned.
  return transform()->position() + engine::Vector3(0, 0, -1) * chargePosition;
}

void BossLaserWeapon::SetLine(const engine::Vector3& from, const engine::Vector3& to) {
  // Prefers the volumetric line and falls back to the plain line renderer when the beam has none.
  if (engine::VolumetricLine* line = laserVol.Get()) {
    line->SetStartAndEndPoints(from, to);
    return;
  }
  BeamWeapon::SetLine(from, to);
}

void BossLaserWeapon::PlaceCharge() {
  const engine::Vector3 origin = ChargeOrigin();
  AimFrom(origin);
  engine::GameObject* charge = laserCharge.Get();
  if (!charge) return;
  charge->transform().SetPosition(origin);
  charge->transform().LookAt(laserDirection);
}

void BossLaserWeapon::InitiateLaser() {
  target = RandomTarget();
  NewSpread();
  laserIsOn = true;
  laserState = 0;
  timerCharge.Activate(chargeTime);
  PlaceCharge();
  if (engine::GameObject* charge = laserCharge.Get()) charge->SetActive(true);
}

bool BossLaserWeapon::ReadyToShoot() {
  if (!isActiveAndEnabled()) return false;
  const bool inRange = TargetInRange();
  // One charge and one attack per entry into range; the next needs the target to leave range and
  // return, or the weapon to be enabled again.
  if (inRange && !readyToShoot) InitiateLaser();
  if (!inRange && readyToShoot && laserIsOn) DisableLaser();
  readyToShoot = inRange;
  return inRange;
}

void BossLaserWeapon::Shoot() {
  // Comes before the state switch so that laserDirection and the charge's position are current
  // when FiringStep uses them.
  PlaceCharge();
  switch (laserState) {
    case 0:
      if (timerCharge.IsFinished()) {
        laserState = 1;
        // The beam appears one step long, 2 units at speed 100 and step 0.02, and FiringStep
        // extends it from there.
        laserDistance = engine::Time::fixedDeltaTime() * ammoSpeed;
        const engine::Vector3 origin = ChargeOrigin();
        SetLine(origin, origin + engine::Vector3(0, 0, -1) * laserDistance);
        if (engine::GameObject* beam = laserObj.Get()) beam->SetActive(true);
        timerAttack.Activate(laserTime);
      }
      break;
    case 1:
      if (timerAttack.IsActive()) {
        engine::GameObject* charge = laserCharge.Get();
        // PlaceCharge has just put the effect at ChargeOrigin, so both choices give the same start
        // point.
        FiringStep(charge ? charge->transform().position() : ChargeOrigin());
      } else {
        // Hides the beam but leaves laserIsOn set, so leaving range still calls DisableLaser,
        // which puts out the charge effect.
        if (engine::GameObject* beam = laserObj.Get()) beam->SetActive(false);
        laserState = 2;
      }
      break;
    default:
      break;
  }
}

}  // namespace spacetd

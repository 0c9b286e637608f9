// The worm's parts.
#include "enemies/WormParts.h"

#include "core/BattleHub.h"
#include "core/MatchHub.h"
#include "core/ModularShipHull.h"
#include "core/Station.h"
#include "core/SharedShip.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

// [SECTION] The hunted hull

WormVictim WormVictim::Find() {
  // Sources are tried in a fixed order: match, battle hub, modular hull, then a lone station. The
  // first that applies decides the result, and if none does all fields stay empty, so callers must
  // expect a missing ship or health.
  WormVictim victim;
  if (MatchHub::Instance()) {
    // A match: the co-op shared ship, burnt through the match station's health.
    if (SharedShip* shared = SharedShip::Instance()) {
      victim.ship = shared->transform();
      victim.health = shared->GetComponentInParent<ZHealth>();
    }
    // The station stands in when there is no shared ship or no health above it, so a match can
    // yield health without a ship.
    if (!victim.health) victim.health = engine::World::FindObjectOfType<Station>();
    victim.targets = MatchHub::EnemyTargets;
    return victim;
  }
  if (BattleHub* hub = BattleHub::Hub(); hub && hub->station) {
    victim.ship = hub->station->transform();
    victim.health = hub->station.Get();
    victim.targets = SpaceShip::ModeTargets();
    return victim;
  }
  if (ModularShipHull* modular = ModularShipHull::Hull()) {
    victim.ship = modular->transform();
    victim.health = modular->HullHealth();
    victim.targets.push_back(modular->transform());
    return victim;
  }
  // A scene without a hub (a demonstration, a test bench): its station, if it has one.
  if (Station* station = engine::World::FindObjectOfType<Station>()) {
    victim.ship = station->transform();
    victim.health = station;
    victim.targets = SpaceShip::ModeTargets();
    if (victim.targets.empty()) victim.targets.push_back(station->transform());
  }
  return victim;
}

// [SECTION] Head roll

void RandomZRotation::FixedUpdate() {
  const float step = engine::Time::fixedDeltaTime();
  if (timer.IsFinished()) {
    const float rate = engine::Random::Range(-maxAngle, maxAngle);
    // The rate is in degrees per second and is turned into one step's rotation here: a rate of 50
    // at a step of 0.02 gives 1 degree per step until the timer runs out.
    rot = engine::Quat::AngleAxis(rate * step, engine::Vector3(0, 0, 1));
    timer.Activate(engine::Random::Range(minDelay, maxDelay));
  }
  // Multiplying on the right turns about the object's own z axis, whatever its current
  // orientation.
  transform()->SetLocalRotation(transform()->localRotation() * rot);
}

// [SECTION] Mouth beam

void WormWeapon::Awake() {
  wormShip = GetComponentInParent<SpaceShip>(true);
  engine::Transform* mouth = raycaster ? raycaster.Get() : transform();
  if (engine::GameObject* beam = laserPrefab.Get()) {
    engine::GameObject* copy = engine::Instantiate(beam, transform());
    copy->transform().SetPosition(mouth->position());
    copy->transform().SetLocalRotation(engine::Quat::Identity);
    // The beam is created once and kept inactive; ShowBeam switches this same copy on and off.
    copy->SetActive(false);
    laserObject = copy;
    if (auto* line = copy->GetComponentInChildren<engine::LineRenderer>(true)) {
      // FixedUpdate writes the mouth and hit positions in world coordinates, so the line must not
      // apply its own transform to them.
      line->useWorldSpace = true;
      line->SetPositionCount(2);
      laser = line;
    }
  }
  if (engine::GameObject* effect = hitPrefab.Get()) {
    engine::GameObject* copy = engine::Instantiate(effect, transform());
    copy->transform().SetPosition(mouth->position());
    copy->SetActive(false);
    hitEffect = &copy->transform();
    for (engine::ParticleSystem* system : copy->GetComponentsInChildren<engine::ParticleSystem>(true))
      arrayHitParticles.push_back(system);
  }
  WormVictim victim = WormVictim::Find();
  playerTransform = victim.ship;
  station = victim.health;
}

bool WormWeapon::BeamShown() const {
  engine::GameObject* beam = laserObject.Get();
  return beam && beam->activeSelf();
}

// Hiding stops the hit particles' emission but leaves their object active, so particles already in
// the air can finish; OnDisable is what switches the object off. The random head roll is enabled
// only while the beam is hidden.
void WormWeapon::ShowBeam(bool shown) {
  if (engine::GameObject* beam = laserObject.Get()) beam->SetActive(shown);
  if (shown)
    if (engine::Transform* effect = hitEffect.Get()) effect->gameObject()->SetActive(true);
  for (const auto& system : arrayHitParticles)
    if (engine::ParticleSystem* ps = system.Get()) ps->emission.enabled = shown;
  if (RandomZRotation* roll = zRotation.Get()) roll->SetEnabled(!shown);
}

void WormWeapon::FixedUpdate() {
  const float step = engine::Time::fixedDeltaTime();
  SpaceShip* ship = wormShip.Get();
  engine::Transform* head = headTransform ? headTransform.Get() : transform();
  engine::Transform* mouth = raycaster ? raycaster.Get() : transform();
  const bool shown = BeamShown();
  // The dot product is the cosine of half the angle between the rotations, and its sign is dropped
  // because q and -q are the same rotation. The threshold allows about 0.16 degrees. Only a new
  // beam has to wait for this, since a lit one turns the head away from rest while it tracks.
  const bool atRest = engine::Mathf::Abs(engine::Quat::Dot(head->localRotation(), engine::Quat::Identity)) > 0.999999f;
  // A dying worm's laser goes out at the killing hit, though its cells burst for a while yet.
  if (ship && ship->IsShooting && !ship->DeathTriggered() && (shown || atRest) &&
      engine::Physics::Raycast(mouth->position(), mouth->forward(), hit, rayDistance, hitMask,
                               engine::QueryTriggerInteraction::Ignore)) {
    if (!shown) {
      ShowBeam(true);
      // Under the hull the effect moves with it between steps. It is then no longer a child of the
      // worm, which is why OnDestroy removes it separately.
      if (engine::Transform* effect = hitEffect.Get(); effect && playerTransform && effect->parent() != playerTransform.Get())
        effect->SetParent(playerTransform.Get());
      // This holds a world rotation. Starting from the present pose keeps the head from jumping
      // when tracking begins.
      localHeadRot = head->rotation();
    }
    if (engine::LineRenderer* line = laser.Get()) {
      line->SetPosition(0, mouth->position());
      line->SetPosition(1, hit.point);
    }
    if (engine::Transform* effect = hitEffect.Get()) {
      effect->SetPosition(hit.point);
      effect->SetRotation(engine::Quat::LookRotation(hit.normal));
    }
    // Damage acts as a rate per second: a value of 50 at a step of 0.02 adds 1 per step while the
    // ray hits.
    if (ZHealth* health = station.Get()) health->AddDamage(ship->shipType, EDamageType::Hit, ship->Damage * step, hit.collider);
    const engine::Vector3 up = ship->transform()->up();
    localHeadRot = engine::Quat::Lerp(localHeadRot, engine::Quat::LookRotation(-hit.normal, up), 2 * step);
    head->SetRotation(localHeadRot);
    return;
  }
  if (shown) ShowBeam(false);
  // The head eases back to its rest pose, which it must reach before a new beam can start.
  head->SetLocalRotation(engine::Quat::Lerp(head->localRotation(), engine::Quat::Identity, 2 * step));
}

void WormWeapon::OnEnable() {
  // A worm made before its scene had a hull to hunt looks again.
  if (!station || !playerTransform) {
    WormVictim victim = WormVictim::Find();
    playerTransform = victim.ship;
    station = victim.health;
  }
}

// A worm switched off mid-bite (its head burst, or back to its pool) comes back with its laser off.
void WormWeapon::OnDisable() {
  if (BeamShown()) ShowBeam(false);
  if (engine::Transform* effect = hitEffect.Get()) effect->gameObject()->SetActive(false);
}

void WormWeapon::OnDestroy() {
  if (engine::Transform* effect = hitEffect.Get()) engine::Destroy(effect->gameObject());
}

// [SECTION] Body chain

void WormTransform::Awake() {
  cellList.clear();
  // A list of n transforms gives n - 1 links. Writing i + 1 on the left keeps an empty list from
  // wrapping the unsigned size.
  for (size_t i = 0; i + 1 < transformList.size(); ++i) {
    WormCell cell;
    cell.source = transformList[i];
    cell.target = transformList[i + 1];
    cellList.push_back(cell);
  }
}

// Lays the chain out straight behind the first transform. Order matters, because the target of one
// link is the source of the next and must be placed before it is read. The stored poses are reset
// too, so the next step does not blend from old ones.
void WormTransform::OnEnable() {
  for (WormCell& cell : cellList) {
    engine::Transform* source = cell.source.Get();
    engine::Transform* target = cell.target.Get();
    if (!source || !target) continue;
    target->SetPosition(source->position() - source->forward() * distance);
    target->SetRotation(source->rotation());
    cell.position = target->position();
    cell.rotation = target->rotation();
  }
}

void WormTransform::FixedUpdate() {
  const float step = engine::Time::fixedDeltaTime();
  deltaRotate = rotateSpeed * step;
  deltaMove = moveSpeed * step;
  // This pass only reads transforms and the next one only writes them, so each link works from the
  // poses at the start of the step and not from a neighbour that has already moved.
  for (WormCell& cell : cellList) {
    engine::Transform* source = cell.source.Get();
    engine::Transform* target = cell.target.Get();
    if (!source || !target) continue;
    cell.rotation = engine::Quat::Lerp(cell.rotation, source->rotation(), deltaRotate);
    // The offset uses the target's own forward axis, which lags behind the source, so the body
    // bends through a turn instead of swinging as a rigid rod.
    cell.position = source->position() - target->forward() * distance;
  }
  for (WormCell& cell : cellList)
    if (engine::Transform* target = cell.target.Get()) {
      target->SetRotation(cell.rotation);
      target->SetPosition(cell.position);
    }
}

// [SECTION] Engine exhaust

void ShipEngine::SetRate(float rate) {
  if (engine::ParticleSystem* system = ps.Get()) system->emission.rateOverTime = rate;
}

void ShipEngine::OnEnable() {
  parent = transform()->parent();
  targetRotation = transform()->localRotation();
  angle = power = 0;
  lastSqr_ = 0;
  vCross = engine::Vector3(0, 0, 0);
  // Taking the current position keeps a move made while the object was disabled from counting as
  // motion.
  lastPosition_ = transform()->position();
  SetRate(0);
  StartRoutine(Sample());
}

engine::Routine ShipEngine::Sample() {
  for (;;) {
    co_await engine::Wait::Seconds(trackDelay);
    const engine::Vector3 now = transform()->position();
    const engine::Vector3 moved = now - lastPosition_;
    const float m = engine::Vec3::SqrMagnitude(moved);
    // The threshold is a squared length, about 0.03 units. Below it lastPosition_ is not updated,
    // so slow drift adds up until it counts.
    if (m > 0.001f) {
      // Only a longer move than the last one refills the power. At a steady speed the exhaust
      // fades, losing stopTime * trackDelay per sample.
      if (m > lastSqr_) power = 1;
      lastSqr_ = m;
      const engine::Vector3 right = transform()->right();
      const engine::Vector3 dir = engine::Vec3::Normalized(moved);
      // The double cross product removes the part of the motion along the right axis, leaving a
      // direction that a turn about that axis can reach.
      vCross = engine::Vec3::Cross(right, engine::Vec3::Cross(dir, right));
      lastPosition_ = now;
    } else {
      lastSqr_ = 0;
    }
    // The sample that brings the power to zero still writes a rate of zero; later ones skip the
    // write.
    if (power > 0) {
      power = engine::Mathf::Max(0.0f, power - stopTime * trackDelay);
      SetRate(particleRate * power);
    }
  }
}

void ShipEngine::FixedUpdate() {
  const engine::Vector3 forward = transform()->forward();
  const engine::Vector3 right = transform()->right();
  angle = engine::Vec3::SqrMagnitude(vCross) > 0 ? engine::Vec3::SignedAngle(forward, vCross, right) : 0;
  // A tenth of the remaining angle is turned per step, so an error of 30 degrees is corrected by 3
  // and then by 2.7.
  transform()->Rotate(right, angle * 0.1f, engine::ESpace::World);
}

// [SECTION] Small parts

void DestroyOnCollision::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject) return;
  // The layer is a bit index into the mask: layer 3 is tested against the value 8.
  if ((hitLayer & (1u << collision.gameObject->layer())) == 0) return;
  if (SpaceShip* target = ship.Get()) target->SetHealth(0);
  gameObject()->SetActive(false);
}

void InitialSpeed::Start() {
  // An assigned body takes precedence; otherwise the one on this object is used, if there is one.
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rb.Get()) body->velocity = transform()->forward() * initialSpeed;
}

void InitialSpeed::FixedUpdate() {
  transform()->SetPosition(transform()->position() + transform()->forward() * initialSpeed * engine::Time::fixedDeltaTime());
}

}  // namespace spacetd

// Asteroid and AsteroidTrigger.
#include "voyage/Asteroid.h"

#include <algorithm>
#include <cmath>

#include "core/SfxManager.h"
#include "core/Station.h"
#include "core/ZPoolerObjects.h"
#include "enemies/BountyProfile.h"
#include "enemies/FlockShip.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/SyncedList.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "voyage/AsteroidField.h"

namespace spacetd {

namespace {
// Runs a rock in one of two roles, chosen by IsMaster: simulated with physics and health, or
// following records received from the master. InitMaster or InitClient must run before the object
// is activated, because OnEnable takes the role, scale and health from what they set. On the
// master Serialize produces the records; on a replica Deserialize stores each one and Tick moves
// the rock toward it. Both roles end in OnDisable, which decides from the health and two flags
// whether the rock explodes, splits or just vanishes. The trigger component lists the flock ships
// near a rock and pushes them outward.
constexpr float kSecondsBetweenMessages = 0.1f;
constexpr float kMovedDistance = 0.001f;
constexpr float kRadToDeg = 57.29577951308232f;
const char* const kEmission = "_EmissiveIntensity";
}  // namespace

// Death has to deactivate the rock, not destroy it, since OnDisable is where the explosion and the
// split happen.
Asteroid::Asteroid() {
  destroyOnDeath = false;
  disableOnDeath = true;
}

engine::Vector3 Asteroid::Position() const { return transform()->position(); }

// Only empty references are filled, so ones assigned beforehand survive and a second run keeps
// what the first found.
void Asteroid::Awake() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (!mesh) mesh = GetComponentInChildren<engine::MeshRenderer>(true);
  if (parts.empty())
    for (engine::MeshRenderer* part : GetComponentsInChildren<engine::MeshRenderer>(true)) parts.push_back(part);
  awakeDone_ = true;
}

void Asteroid::InitManager(NetAsteroidsField& owner, uint8_t prefabId) {
  // A rock that has never been active may not have been woken yet, and the init methods that
  // follow need its body.
  if (!awakeDone_) Awake();
  field = &owner;
  PrefabId = prefabId;
}

void Asteroid::InitMaster(AsteroidGenerator* owner, uint8_t size, const engine::Vector3& position, const engine::Vector3& velocity,
                          const engine::Vector3& angularVelocity) {
  IsMaster = true;
  generator = owner;
  Size = size;
  const float scale = static_cast<float>(size);
  transform()->SetLocalScale({scale, scale, scale});
  transform()->SetPosition(position);
  // Mass grows linearly with size: at the default 200 per unit, a rock of size 4 weighs 800.
  if (engine::Rigidbody* body = rb.Get()) {
    body->mass = massPerScale * scale;
    body->velocity = velocity;
    body->angularVelocity = angularVelocity;
  }
}

void Asteroid::InitClient(NetAsteroidsField& owner, const AsteroidWire::Record& record) {
  InitManager(owner, record.prefabId);
  IsMaster = false;
  ObjectId = record.id;
  Size = record.size;
  m_health = record.health;
  // Both positions start at the first record, so the next one measures its movement from here and
  // not from where a reused rock last was.
  m_NetPosition = m_NetPrevPosition = record.position;
  if (syncRotation) {
    m_NetRotation = engine::Quat::Euler(record.angles);
    transform()->SetRotation(m_NetRotation);
  }
  if (applyRandomRotation) {
    // The spin is rolled locally and is not part of the record, so it differs between peers. With
    // maxTorque 2 it stays within 2 radians a second, about 2.3 degrees per step of 0.02 seconds.
    engine::Vector3 axis = engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, maxTorque);
    // That many radians a second, turned into one fixed step's turn.
    float degrees = engine::Vec3::Magnitude(axis) * kRadToDeg * engine::Time::fixedDeltaTime();
    _locRotation = engine::Quat::AngleAxis(degrees, axis);
  }
  m_speed = 0;
  m_direction = transform()->forward();
  const float scale = static_cast<float>(record.size);
  transform()->SetPosition(record.position);
  transform()->SetLocalScale({scale, scale, scale});
  // Replicas do not push ships; that is left to the master's copy.
  if (engine::GameObject* push = triggerObject.Get()) push->SetActive(false);
  gameObject()->SetActive(true);
}

void Asteroid::OnEnable() {
  activeSince = engine::Time::time();
  takenAway = false;
  reportedDestroyed = false;
  const float scale = transform()->localScale().x;
  // Local hits must not kill a replica; its health follows the master's records.
  isImmortal = !IsMaster;
  if (engine::Rigidbody* body = rb.Get()) body->isKinematic = !IsMaster;
  // Set before the base class is enabled, so that it starts from this activation's size: scale 3
  // gives 600 at the default 200 per unit, and never less than 1.
  maxHealth = std::max(1.0f, healthPerScale * scale);
  ZHealth::OnEnable();
  SetEmission(1);
  // The flag pairs one subscription with each active period, so a reused rock does not collect
  // handlers.
  if (!following_) {
    following_ = true;
    healthSubscription_ = OnHealthChanged.Subscribe([this](ZHealth*, float factor) { OnHealth(factor); });
  }
  if (IsMaster) {
    if (NetAsteroidsField* owner = field.Get()) owner->RegisterAsteroid(*this);
  } else if (PercentHealth() != m_health) {
    // A replica takes over the reported percentage only after the base class has been enabled and
    // the glow is subscribed to health changes.
    SetPercentHealth(m_health);
  }
}

void Asteroid::OnDisable() {
  if (following_) OnHealthChanged.Unsubscribe(healthSubscription_);
  following_ = false;
  // Zero health alone is not enough: a rock taken away for distance must not count as shot down.
  const bool destroyed = PercentHealth() == 0 && !takenAway;
  if (IsMaster) {
    if (NetAsteroidsField* owner = field.Get()) owner->DeregisterAsteroid(*this, destroyed);
    // Nothing new is spawned while the rock itself is being destroyed or the game is closing.
    if (destroyed && !IsDestroying() && !engine::World::isQuitting()) {
      Explode();
      // Both limits must allow a split. With the defaults, size 8 gives 4s and those give 2s,
      // where the iteration limit stops it; an original rock of size 2 does not split, as 0.5 * 2
      // is not above 1.
      if (CurSplitIteration < maxSplitIterations && childSize * static_cast<float>(Size) > 1) CreateChilds();
    }
  } else if (reportedDestroyed) {
    // Only a destruction the master reported explodes and pays here.
    Explode();
  }
  // Cleared so that the next use of this object does not inherit how this one ended.
  takenAway = false;
  reportedDestroyed = false;
}

void Asteroid::TakeAway() {
  // OnDisable runs inside the deactivation, so the flag must be up before it. It is lowered again
  // afterwards for a rock that was already inactive, where OnDisable does not run.
  takenAway = true;
  gameObject()->SetActive(false);
  takenAway = false;
}

void Asteroid::OnHealth(float factor) { SetEmission(factor); }

// The glow rises as health falls: with the default range 0 to 3, full health gives 0 and a quarter
// gives 2.25.
void Asteroid::SetEmission(float factor) {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  const float intensity = minIntensity + (1 - f) * (maxIntensity - minIntensity);
  for (const auto& entry : parts)
    if (engine::MeshRenderer* renderer = entry.Get(); renderer && renderer->sharedMaterial())
      renderer->material()->SetFloat(kEmission, intensity);
}

// A missing prefab, pool or free object costs only the visible blast; the bounty and the field's
// count still go ahead.
void Asteroid::Explode() {
  if (engine::GameObject* prefab = explosionPrefab.Get())
    if (ZPoolerObjects* pool = SfxManager::GetInstance()->GetPool(prefab, 2, true))
      if (engine::GameObject* boom = pool->GetPooledObject()) {
        boom->transform().SetPosition(Position());
        boom->transform().SetLocalScale(transform()->localScale());
        boom->SetActive(true);
      }
  if (bountyProfile) bountyProfile->GivePleasureAsteroid(Size);
  if (NetAsteroidsField* owner = field.Get()) ++owner->explosions;
}

void Asteroid::CreateChilds() {
  AsteroidGenerator* owner = generator.Get();
  if (!owner) return;
  // Fractions are cut off, so a rock of size 3 leaves pieces of size 1.
  const uint8_t size = static_cast<uint8_t>(std::trunc(childSize * static_cast<float>(Size)));
  // Measured from the old centre to each new one: size 4 with the default radius 1 and split
  // distance 0.5 gives 2, inside the space the old rock filled.
  const float distance = colliderRadius * static_cast<float>(Size) * splitDist;
  const engine::Vector3 centre = Position();
  engine::Vector3 velocity{0, 0, 0};
  for (int piece = 0; piece < 2; ++piece) {
    Asteroid* child = owner->GetChildAsteroid(this);
    // The generator may have no rock to give, in which case the split ends with fewer pieces.
    if (!child) return;
    child->CurSplitIteration = CurSplitIteration + 1;
    child->transform()->SetRotation(engine::Random::RotationUniform());
    engine::Vector3 spin{0, 0, 0};
    if (addForce) {
      if (piece == 0) {
        // Later splits fly apart harder: the default force 2 becomes 4 at the second. The velocity
        // is drawn for the first piece only and kept outside the loop, so the second gets its
        // exact opposite.
        const float force = splitForce * static_cast<float>(child->CurSplitIteration);
        velocity = engine::Random::InsideUnitSphere() * engine::Random::Range(0.5f * force, force);
      }
      spin = engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, splitTorque);
    }
    const engine::Vector3 side = child->transform()->forward() * distance;
    child->InitMaster(owner, size, piece == 0 ? centre + side : centre - side, piece == 0 ? velocity : velocity * -1.0f, spin);
    child->gameObject()->SetActive(true);
  }
}

void Asteroid::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsMaster || !collision.collider) return;
  engine::GameObject* other = collision.collider->gameObject();
  if (!other || !other->CompareTag("Station")) return;
  LobbyManager* hub = LobbyManager::Instance();
  // The hub's shared station takes the damage whichever of its parts was struck; without one, the
  // health is looked for on the struck object and its parents.
  ZHealth* ship = hub && hub->station ? static_cast<ZHealth*>(hub->station.Get()) : other->GetComponentInParent<ZHealth>();
  // Bigger rocks hurt more: at the default 20 per unit, scale 3 deals 60.
  if (ship) ship->AddDamage(EOwner::Fighter, EDamageType::Hit, scaledDamage * transform()->localScale().x, nullptr);
  // Health goes to zero before the deactivation, so OnDisable sees a destruction and the rock
  // explodes and may split as if shot.
  SetHealth(0);
  gameObject()->SetActive(false);
}

// [SECTION] Replicas

AsteroidWire::Record Asteroid::Serialize() const {
  AsteroidWire::Record record;
  record.id = ObjectId;
  record.prefabId = PrefabId;
  record.size = Size;
  record.health = std::min<uint8_t>(PercentHealth(), 100);
  record.position = Position();
  // Angles are filled in only when rotation is synced, and replicas read them under the same
  // setting, so it must agree on both sides.
  if (syncRotation) record.angles = engine::Quat::EulerAngles(transform()->rotation());
  return record;
}

void Asteroid::Deserialize(const AsteroidWire::Record& record) {
  m_NetPrevPosition = m_NetPosition;
  m_NetPosition = record.position;
  engine::Vector3 delta = m_NetPosition - m_NetPrevPosition;
  float dist = engine::Vec3::Magnitude(delta);
  // A rock that has hardly moved keeps its last direction, which also avoids dividing by a length
  // near zero.
  if (dist > kMovedDistance) m_direction = delta / dist;
  // The speed assumes records arrive at the fixed interval, not at their measured times: 0.5 units
  // between two records means 5 units a second.
  m_speed = dist / kSecondsBetweenMessages;
  if (syncRotation) m_NetRotation = engine::Quat::Euler(record.angles);
  if (record.health != m_health) {
    m_health = record.health;
    SetPercentHealth(m_health);
  }
}

void Asteroid::UpdateNetPosition(float timeSinceUpdate) {
  engine::Vector3 next =
      MirrorSmoothing::StepPosition(transform()->position(), m_NetPosition, m_direction * m_speed, timeSinceUpdate);
  // A step that is not finite is dropped and the rock stays where it is, so one bad value cannot
  // spoil its transform.
  if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) transform()->SetPosition(next);
}

void Asteroid::Tick(float timeSinceUpdate) {
  if (!gameObject()->activeInHierarchy()) return;
  UpdateNetPosition(timeSinceUpdate);
  if (syncRotation) transform()->SetRotation(MirrorSmoothing::StepRotation(transform()->rotation(), m_NetRotation));
  // The local spin is one fixed step's turn, so the rate is right only if Tick runs once per fixed
  // step.
  if (applyRandomRotation) transform()->SetRotation(transform()->rotation() * _locRotation);
}

// [SECTION] The push trigger

engine::Vector3 AsteroidTrigger::Push(const engine::Vector3& offset, float sqrRadius) {
  const float d2 = engine::Vec3::SqrMagnitude(offset);
  // Written as a negated test so that a radius that is not a number also gives no push.
  if (!(sqrRadius > 0) || d2 >= sqrRadius) return {0, 0, 0};
  const float d = std::sqrt(d2);
  if (d <= 0) return {0, 0, 0};
  // The strength falls with the square of the distance: with a squared radius of 100, a ship 5
  // away gets (100 - 25) / 100 = 0.75.
  return offset / d * ((sqrRadius - d2) / sqrRadius);
}

void AsteroidTrigger::Awake() {
  if (!trigger) trigger = GetComponent<engine::SphereCollider>();
  // The parent search includes inactive objects, so the rock is found even while it is still
  // switched off.
  if (!asteroid) asteroid = GetComponentInParent<Asteroid>(true);
}

void AsteroidTrigger::OnEnable() {
  const float radius = trigger ? trigger->radius() : 0;
  const float size = asteroid ? static_cast<float>(asteroid->Size) : 1;
  // Worked out at each activation because a reused rock can return in another size: radius 3 at
  // size 2 gives 36.
  sqrRadius = (radius * size) * (radius * size);
  listFlocks.clear();
}

void AsteroidTrigger::OnTriggerEnter(engine::Collider& other) {
  // The ship is looked up at the root because the collider may sit on a child. Several colliders
  // of one ship give a single entry.
  FlockShip* ship = other.gameObject()->root()->GetComponent<FlockShip>();
  if (!ship) return;
  for (const auto& entry : listFlocks)
    if (entry.Get() == ship) return;
  listFlocks.push_back(ship);
}

void AsteroidTrigger::OnTriggerExit(engine::Collider& other) {
  FlockShip* ship = other.gameObject()->root()->GetComponent<FlockShip>();
  // Entries whose ship no longer exists are dropped in the same pass, whatever has just left the
  // trigger.
  listFlocks.erase(std::remove_if(listFlocks.begin(), listFlocks.end(),
                                  [ship](const engine::Ref<FlockShip>& entry) { return !entry || entry.Get() == ship; }),
                   listFlocks.end());
}

void AsteroidTrigger::OnTriggerStay(engine::Collider&) {
  // The push is measured from the trigger's centre at this moment, as the rock moves. Ships
  // switched off inside the trigger stay listed but get no force.
  const engine::Vector3 centre = transform()->position();
  for (const auto& entry : listFlocks)
    if (FlockShip* ship = entry.Get(); ship && ship->gameObject()->activeInHierarchy())
      ship->AddForce(Push(ship->transform()->position() - centre, sqrRadius));
}

}  // namespace spacetd

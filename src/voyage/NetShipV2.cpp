// NetShipV2.
#include "voyage/NetShipV2.h"

#include <cmath>

#include "core/ObjectCursor.h"
#include "enemies/ExplodeOnDeath.h"
#include "multiplayer/SyncedList.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"

namespace spacetd {

namespace {
// Carries one enemy ship through both sides of the ship stream. On the master, activation
// registers it with its manager, Serialize turns its live state into a record, and deactivation
// deregisters it with a flag that tells a kill from a plain removal. On a replica, InitClient
// places the ship from its first record, Deserialize turns each later one into a target position,
// direction and speed, and Tick eases the transform toward them. OnEnable and OnDisable branch on
// IsMaster, so the Init calls set it before they activate the object.
constexpr float kSecondsBetweenMessages = 0.1f;
constexpr float kMovedDistance = 0.001f;
}  // namespace

void NetShipV2::Awake() {
  // References that are already set are kept, so designer wiring wins and a repeated call does no
  // harm to them.
  if (!spaceShip) spaceShip = GetComponent<SpaceShip>();
  if (!animator) animator = GetComponent<engine::Animator>();
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (!objectCursor) objectCursor = GetComponent<ObjectCursor>();
  if (!explodeOnDeath) explodeOnDeath = GetComponent<ExplodeOnDeath>();
  // Read before DisableAI can force the body kinematic, so that OnEnable can give a master ship
  // its template's own setting back.
  if (engine::Rigidbody* body = rigidbody.Get()) templateKinematic_ = body->isKinematic;
  awakeDone_ = true;
}

uint8_t NetShipV2::PercentHealth() const {
  SpaceShip* ship = spaceShip.Get();
  return ship ? ship->PercentHealth() : 0;
}

void NetShipV2::InitManager(ShipManagerV2& manager, uint8_t prefabId) {
  // The object may not have been activated yet, so its references are looked up by hand before the
  // ship is set up.
  if (!awakeDone_) Awake();
  _manager = &manager;
  PrefabId = prefabId;
}

void NetShipV2::InitMaster(const engine::Vector3& position, const engine::Quaternion& rotation) {
  IsMaster = true;
  transform()->SetPositionAndRotation(position, rotation);
  // Comes last because activation runs OnEnable, which needs IsMaster and registers the ship at
  // its final place.
  gameObject()->SetActive(true);
}

void NetShipV2::InitClient(ShipManagerV2& manager, const AuroraWire::ShipRecord& record) {
  InitManager(manager, record.prefabId);
  IsMaster = false;
  ObjectId = record.id;
  m_health = record.health;
  // The next Deserialize measures its step from m_NetPosition, so this must be the new ship's
  // place and not one left from an earlier use of the object.
  m_NetPosition = m_NetPrevPosition = record.position;
  // Without rotation sync the ship faces +z until a record moves it far enough for Deserialize to
  // derive a heading.
  m_NetRotation = syncRotation ? engine::Quat::Euler(record.angles) : engine::Quat::Identity;
  m_direction = engine::Vector3(0, 0, 1);
  SpaceShip* ship = spaceShip.Get();
  if (ship) ship->IsShooting = record.shooting;
  transform()->SetPositionAndRotation(m_NetPosition, m_NetRotation);
  gameObject()->SetActive(true);
}

void NetShipV2::OnEnable() {
  activeSince = engine::Time::time();
  SpaceShip* ship = spaceShip.Get();
  if (IsMaster) {
    // Undoes what DisableAI did to immortality, behaviours, body and explosion, in case this
    // object last served as a replica.
    if (ship) ship->isImmortal = false;
    if (engine::Animator* behaviours = animator.Get(); behaviours && !behaviours->enabled()) behaviours->SetEnabled(true);
    if (engine::Rigidbody* body = rigidbody.Get()) body->isKinematic = templateKinematic_;
    if (ExplodeOnDeath* explode = explodeOnDeath.Get()) {
      explode->triggerDeathOnCollision = true;
      explode->addExplosionDamage = true;
    }
    if (ShipManagerV2* manager = _manager.Get()) manager->Register(*this);
    return;
  }
  DisableAI();
  if (ship) {
    // Tick eases NetSpeed toward m_speed, so both start at the ship's own speed instead of
    // climbing from zero.
    ship->NetSpeed = ship->Speed;
    m_speed = ship->Speed;
    // InitClient only stored the reported health; it reaches the ship here, once the object is
    // active.
    if (ship->PercentHealth() != m_health) ship->SetPercentHealth(m_health);
  }
}

void NetShipV2::OnDisable() {
  if (!IsMaster) return;
  SpaceShip* ship = spaceShip.Get();
  // Being switched off is not a death: the kill is reported only when death was triggered and no
  // health is left.
  bool killed = ship && ship->DeathTriggered() && !(ship->CurrentHealth() > 0);
  if (ShipManagerV2* manager = _manager.Get()) manager->Deregister(*this, killed);
}

void NetShipV2::DisableAI() {
  if (SpaceShip* ship = spaceShip.Get()) ship->isImmortal = true;
  if (engine::Animator* behaviours = animator.Get()) behaviours->SetEnabled(false);
  if (engine::Rigidbody* body = rigidbody.Get()) body->isKinematic = true;
  if (ExplodeOnDeath* explode = explodeOnDeath.Get()) {
    explode->triggerDeathOnCollision = false;
    explode->addExplosionDamage = false;
  }
  if (ObjectCursor* cursor = objectCursor.Get()) {
    cursor->predictBy = cursorCalcSpeed ? EPredictBy::NetSpeed : EPredictBy::NetConst;
    cursor->ObjectId = ObjectId;
  }
}

AuroraWire::ShipRecord NetShipV2::Serialize() const {
  AuroraWire::ShipRecord record;
  record.id = ObjectId;
  record.prefabId = PrefabId;
  SpaceShip* ship = spaceShip.Get();
  record.health = ship ? ship->PercentHealth() : 0;
  record.shooting = ship && ship->IsShooting;
  record.position = transform()->position();
  if (syncRotation) record.angles = engine::Quat::EulerAngles(transform()->rotation());
  return record;
}

void NetShipV2::Deserialize(const AuroraWire::ShipRecord& record) {
  m_NetPrevPosition = m_NetPosition;
  SpaceShip* ship = spaceShip.Get();
  m_health = record.health;
  if (ship) ship->IsShooting = record.shooting;
  m_NetPosition = record.position;
  engine::Vector3 delta = m_NetPosition - m_NetPrevPosition;
  float dist = engine::Vec3::Magnitude(delta);
  if (dist > kMovedDistance) {
    // A step of 0.001 or less keeps the old direction, since dividing by a near-zero length would
    // give a meaningless heading.
    m_direction = delta / dist;
    if (!syncRotation) {
      PlayerShip* shared = PlayerShip::Instance();
      engine::Vector3 up = useUpFromPlayer && shared ? shared->transform()->up() : engine::Vec3::Up;
      m_NetRotation = engine::Quat::LookRotation(m_direction, up);
    }
  }
  // Takes records as 0.1 seconds apart whatever the real gap was: a step of 2 units gives a speed
  // of 20.
  m_speed = dist / kSecondsBetweenMessages;
  if (syncRotation) m_NetRotation = engine::Quat::Euler(record.angles);
  if (ship && ship->PercentHealth() != m_health) ship->SetPercentHealth(m_health);
}

void NetShipV2::Tick(float timeSinceUpdate) {
  SpaceShip* ship = spaceShip.Get();
  if (!ship || !gameObject()->activeInHierarchy()) return;
  if (cursorCalcSpeed) {
    // Closes a tenth of the gap per call and snaps once within 0.1. From 0 toward 20 it goes 2,
    // 3.8, 5.42 and so on.
    if (std::fabs(ship->NetSpeed - m_speed) < 0.1f) ship->NetSpeed = m_speed;
    else ship->NetSpeed += (m_speed - ship->NetSpeed) * 0.1f;
  }
  engine::Vector3 next =
      MirrorSmoothing::StepPosition(transform()->position(), m_NetPosition, m_direction * m_speed, timeSinceUpdate);
  // A step that is not finite is dropped, because the next one starts from the transform and would
  // carry the bad value on.
  if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) transform()->SetPosition(next);
  transform()->SetRotation(MirrorSmoothing::StepRotation(transform()->rotation(), m_NetRotation));
  if (ship->IsShooting) ship->ReloadAndShoot();
}

void NetShipV2::KillShip() {
  if (SpaceShip* ship = spaceShip.Get()) {
    // Health is emptied before OnKilled, and the object is switched off last. On a replica that
    // deactivation does not deregister anything, as OnDisable returns at once.
    ship->SetHealth(0);
    ship->OnKilled(false);
  }
  gameObject()->SetActive(false);
}

void NetShipV2::Vanish() {
  if (SpaceShip* ship = spaceShip.Get()) ship->SetPercentHealth(0);
  gameObject()->SetActive(false);
}

}  // namespace spacetd

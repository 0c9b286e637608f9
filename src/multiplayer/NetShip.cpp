// NetShip.
#include "multiplayer/NetShip.h"

#include <cmath>

#include "core/ObjectCursor.h"
#include "enemies/ChargeEngines.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/SpaceShip.h"
#include "multiplayer/Network.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/SyncedList.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

namespace {
// Drives one enemy ship in either of two roles, which Init sets from its first argument. On the
// owning peer UpdateData copies the live ship into shipData. On a mirror Serialize takes a record
// and mostly sets goals (m_NetPosition, m_NetRotation, m_Speed), and Sync then eases the ship
// toward them step by step. Init has to come before OnEnable, because OnEnable reads isAnimated to
// choose between running the behaviours and freezing them.
constexpr float kMovedDistance = 0.001f;
// Below this gap Sync sets the speed outright, because closing a tenth of the gap per step would
// approach the goal without reaching it.
constexpr float kSpeedSnap = 0.1f;
}  // namespace

void NetShip::Awake() {
  if (!spaceShip) spaceShip = GetComponent<SpaceShip>();
  if (!animator) animator = GetComponent<engine::Animator>();
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (!objectCursor) objectCursor = GetComponent<ObjectCursor>();
  if (!explodeOnDeath) explodeOnDeath = GetComponent<ExplodeOnDeath>();
  if (!chargeEngines) chargeEngines = GetComponentInChildren<ChargeEngines>(true);
  // Remembers the body's own kinematic flag before OnEnable can force it to true for a mirror, so
  // that an animated ship gets the original value back.
  if (engine::Rigidbody* body = rigidbody.Get()) templateKinematic_ = body->isKinematic;
  awakeDone_ = true;
}

void NetShip::Init(bool mine, ShipManager& owner, const ShipData& record) {
  isMine = mine;
  isAnimated = mine;
  manager = &owner;
  shipData = record;
  if (!awakeDone_) Awake();
  SpaceShip* ship = spaceShip.Get();
  if (ship) ship->IsShooting = record.shooting;
  shipId = record.shipId;
  if (ObjectCursor* cursor = objectCursor.Get()) cursor->ObjectId = shipId;
  View = owner.view;
  syncRotation = record.syncRotation;
  if (!mine) {
    // Both positions start at the record's point, so the first Serialize measures movement from
    // there and not from the origin.
    m_NetPosition = m_NetPrevPosition = record.pos;
    m_NetRotation = transform()->rotation();
    m_Direction = transform()->forward();
  }
  if (ExplodeOnDeath* explode = explodeOnDeath.Get()) {
    explode->triggerDeathOnCollision = mine;
    explode->addExplosionImpulse = mine;
    explode->addExplosionDamage = mine;
  }
}

void NetShip::OnEnable() {
  SpaceShip* ship = spaceShip.Get();
  engine::Animator* behaviours = animator.Get();
  engine::Rigidbody* body = rigidbody.Get();
  if (isAnimated) {
    if (ship) ship->isImmortal = false;
    if (behaviours && !behaviours->enabled()) behaviours->SetEnabled(true);
    if (body) body->isKinematic = templateKinematic_;
    return;
  }
  // A mirror: only the master decides deaths and steers.
  if (ship) ship->isImmortal = true;
  if (behaviours) behaviours->SetEnabled(false);
  if (body) body->isKinematic = true;
  m_NetRotation = transform()->rotation();
  if (ObjectCursor* cursor = objectCursor.Get()) cursor->predictBy = calcSpeed ? EPredictBy::NetSpeed : EPredictBy::NetConst;
  if (ship) ship->NetSpeed = m_Speed = ship->Speed;
  m_isCharging = false;
}

void NetShip::OnDisable() {
  if (!isMine) return;
  if (ShipManager* owner = manager.Get()) owner->RemoveShip(*this);
}

void NetShip::UpdateData() {
  SpaceShip* ship = spaceShip.Get();
  if (!ship) return;
  shipData.shooting = ship->IsShooting;
  shipData.health = ship->PercentHealth();
  shipData.pos = transform()->position();
  if (syncRotation) shipData.rotation = transform()->rotation();
}

void NetShip::Serialize(const ShipData& record) {
  SpaceShip* ship = spaceShip.Get();
  if (ship) ship->IsShooting = record.shooting;
  m_NetPrevPosition = m_NetPosition;
  m_NetPosition = record.pos;
  engine::Vector3 delta = m_NetPosition - m_NetPrevPosition;
  dist = engine::Vec3::Magnitude(delta);
  // A ship that has barely moved keeps its former direction and rotation, since so small a step
  // gives no dependable heading.
  if (dist > kMovedDistance) {
    m_Direction = dist > 0.00001f ? delta / dist : engine::Vector3(0, 0, 0);
    m_NetRotation = engine::Quat::LookRotation(m_Direction);
  }
  if (calcSpeed) {
    // Over the time between the two lists: a tenth of a second, longer for a large fleet's.
    const ShipManager* lists = manager.Get();
    // A move of 0.5 units between lists 0.1 seconds apart gives a speed of 5, which the next line
    // caps at the ship's own speed unless noSpeedLimit is set.
    m_Speed = dist / (lists ? lists->listInterval : ShipManager::kListInterval);
    if (!noSpeedLimit && ship) m_Speed = engine::Mathf::Min(m_Speed, ship->Speed);
  }
  // A rotation carried by the record comes last, so it overrides the one derived from the
  // movement.
  if (record.syncRotation) m_NetRotation = record.rotation;
  if (ChargeEngines* charge = chargeEngines.Get()) {
    // The first record with the charging bit starts the charge; later records only run
    // EngineCheck, and m_isCharging stays set until a mirror's next OnEnable.
    if (m_isCharging) {
      charge->EngineCheck();
    } else if (record.data & ShipList::kChargingBit) {
      charge->StartCharge();
      m_isCharging = true;
    }
  }
  if (ship && record.health != ship->PercentHealth()) ship->SetPercentHealth(record.health);
  shipData = record;
}

void NetShip::Sync() {
  SpaceShip* ship = spaceShip.Get();
  if (!ship) return;
  if (calcSpeed) {
    // From 2 toward a goal of 4 the speed goes to 2.2, then 2.38, and jumps to 4 once the gap is
    // under 0.1.
    if (engine::Mathf::Abs(ship->NetSpeed - m_Speed) < kSpeedSnap) ship->NetSpeed = m_Speed;
    else ship->NetSpeed += (m_Speed - ship->NetSpeed) * 0.1f;
  }
  UpdateNetPosition();
  transform()->SetRotation(MirrorSmoothing::StepRotation(transform()->rotation(), m_NetRotation));
  if (ship->IsShooting) ship->ReloadAndShoot();
}

void NetShip::UpdateNetPosition() {
  SpaceShip* ship = spaceShip.Get();
  ShipManager* owner = manager.Get();
  if (!ship || !owner) return;
  engine::Vector3 velocity = m_Direction * ship->NetSpeed;
  engine::Vector3 next = MirrorSmoothing::StepPosition(transform()->position(), m_NetPosition, velocity, owner->TimeSinceUpdate);
  // A mirror keeps its last position rather than take a point that is no number.
  if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) transform()->SetPosition(next);
}

void NetShip::KillShip() {
  SpaceShip* ship = spaceShip.Get();
  if (ship) {
    ship->SetHealth(0);
    ship->OnKilled(false);
  }
  gameObject()->SetActive(false);
}

}  // namespace spacetd

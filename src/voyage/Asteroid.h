// Asteroid: one rock of the asteroid field. On the master it is a physical body with health:
// shot down, or rammed into the shared ship, it explodes, pays its bounty scaled by its size and
// splits into two smaller rocks; one that drifts too far is taken away without either. On every
// other peer it is a replica: immortal and kinematic, eased toward the positions the field's
// stream reports, and exploding and paying here only when the master reports it destroyed.
// AsteroidTrigger, on the rock's trigger child, pushes flocking enemy ships out of its way.
#pragma once
#include <cstdint>
#include <vector>

#include "core/ZHealth.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"
#include "voyage/AsteroidWire.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
class SphereCollider;
struct Collision;
}  // namespace engine

namespace spacetd {

class AsteroidGenerator;
class BountyProfile;
class FlockShip;
class NetAsteroidsField;

class Asteroid : public ZHealth {
  ENGINE_COMPONENT(Asteroid)
 public:
  Asteroid();

  bool IsMaster = false;
  uint16_t ObjectId = 0;
  uint8_t PrefabId = 0;
  uint8_t Size = 1;
  int CurSplitIteration = 0;

  // [SECTION] Designer data
  const BountyProfile* bountyProfile = nullptr;
  float massPerScale = 200;
  float healthPerScale = 200;
  float colliderRadius = 1;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::MeshRenderer> mesh;
  /// Every part of the rock's model, all glowing alike (the first is `mesh`).
  std::vector<engine::Ref<engine::MeshRenderer>> parts;
  float minIntensity = 0;
  float maxIntensity = 3;
  float scaledDamage = 20;
  engine::Ref<engine::GameObject> explosionPrefab;
  int maxSplitIterations = 2;
  float childSize = 0.5f;
  float splitDist = 0.5f;
  bool addForce = true;
  float splitForce = 2;
  float splitTorque = 0.5f;
  bool syncRotation = false;
  engine::Ref<engine::GameObject> triggerObject;
  bool applyRandomRotation = true;
  float maxTorque = 2;

  // [SECTION] Run-time state
  engine::Ref<NetAsteroidsField> field;
  engine::Ref<AsteroidGenerator> generator;
  engine::Vector3 m_NetPosition{0, 0, 0}, m_NetPrevPosition{0, 0, 0};
  engine::Vector3 m_direction{0, 0, 1};
  engine::Quaternion m_NetRotation = engine::Quat::Identity;
  /// A replica's own spin, applied once per fixed step.
  engine::Quaternion _locRotation = engine::Quat::Identity;
  float m_speed = 0;
  uint8_t m_health = 100;
  bool registered = false;
  /// Game time of the last activation.
  float activeSince = 0;
  /// Set for the moment the master takes the rock away for distance: no explosion, no bounty,
  /// and its id is not reported as destroyed.
  bool takenAway = false;
  /// Set on a replica the master reported destroyed, just before it is dropped.
  bool reportedDestroyed = false;

  float GetColliderRadius(uint8_t size) const { return colliderRadius * static_cast<float>(size); }
  engine::Vector3 Position() const;

  void InitManager(NetAsteroidsField& owner, uint8_t prefabId);
  void InitMaster(AsteroidGenerator* owner, uint8_t size, const engine::Vector3& position, const engine::Vector3& velocity,
                  const engine::Vector3& angularVelocity);
  void InitClient(NetAsteroidsField& owner, const AsteroidWire::Record& record);
  AsteroidWire::Record Serialize() const;
  void Deserialize(const AsteroidWire::Record& record);
  void Tick(float timeSinceUpdate);
  void UpdateNetPosition(float timeSinceUpdate);
  /// Master: deactivates the rock without explosion, bounty or report.
  void TakeAway();
  void Explode();
  void CreateChilds();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void OnHealth(float factor);
  void SetEmission(float factor);
  uint64_t healthSubscription_ = 0;
  bool following_ = false;
  bool awakeDone_ = false;
};

class AsteroidTrigger : public engine::Component {
  ENGINE_COMPONENT(AsteroidTrigger)
 public:
  engine::Ref<engine::SphereCollider> trigger;
  engine::Ref<Asteroid> asteroid;
  std::vector<engine::Ref<FlockShip>> listFlocks;
  float sqrRadius = 0;

  /// The push on a ship at `offset` from the rock's centre: along the offset, 1 at the centre
  /// and 0 at the edge of the squared radius; nothing outside it.
  static engine::Vector3 Push(const engine::Vector3& offset, float sqrRadius);

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace spacetd

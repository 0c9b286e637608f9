// The worm's parts: the mouth beam, the head's random roll, the follow-the-leader body chain, the
// engine exhaust, and two small components of worm parts and debris (a forward start speed and an
// end on contact with a layer). Also where the worm finds the hull it hunts in the scene it is in.
#pragma once
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Physics.h"

namespace engine {
class LineRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace spacetd {

class SpaceShip;
class ZHealth;

/// The hull the worm hunts, its health and the points to aim at, taken from the scene: the
/// station and the hub's enemy targets in the first campaign, the shared ship and the match's
/// targets in a match, the modular ship in the second campaign, else the scene's station. Any of
/// them may be missing.
struct WormVictim {
  engine::Transform* ship = nullptr;
  ZHealth* health = nullptr;
  std::vector<engine::Ref<engine::Transform>> targets;
  static WormVictim Find();
};

class RandomZRotation : public engine::Component {
  ENGINE_COMPONENT(RandomZRotation)
 public:
  float maxAngle = 360;  ///< degrees per second
  float minDelay = 1, maxDelay = 2;
  Timer timer;
  engine::Quaternion rot{1, 0, 0, 0};
  void FixedUpdate() override;
};

class WormWeapon : public engine::Component {
  ENGINE_COMPONENT(WormWeapon)
 public:
  uint32_t hitMask = 1u;
  engine::Ref<engine::Transform> raycaster;
  float rayDistance = 3;
  engine::Ref<engine::GameObject> laserPrefab, hitPrefab;
  engine::Ref<RandomZRotation> zRotation;
  engine::Ref<engine::Transform> headTransform;

  engine::Ref<SpaceShip> wormShip;
  engine::Ref<engine::Transform> hitEffect;
  engine::Ref<engine::LineRenderer> laser;
  engine::Ref<engine::GameObject> laserObject;
  engine::RaycastResult hit;
  std::vector<engine::Ref<engine::ParticleSystem>> arrayHitParticles;
  engine::Ref<ZHealth> station;
  engine::Quaternion localHeadRot{1, 0, 0, 0};
  engine::Ref<engine::Transform> playerTransform;

  bool BeamShown() const;
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowBeam(bool shown);
};

/// One link of the body chain: `target` trails `source`.
struct WormCell {
  engine::Ref<engine::Transform> source, target;
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 position{0, 0, 0};
};

class WormTransform : public engine::Component {
  ENGINE_COMPONENT(WormTransform)
 public:
  std::vector<engine::Ref<engine::Transform>> transformList;  ///< head first
  float distance = 1.5f;
  float moveSpeed = 10;
  float rotateSpeed = 10;
  std::vector<WormCell> cellList;
  float deltaMove = 0, deltaRotate = 0;

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
};

class ShipEngine : public engine::Component {
  ENGINE_COMPONENT(ShipEngine)
 public:
  engine::Ref<engine::ParticleSystem> ps;
  float trackDelay = 0.1f;
  float stopTime = 1;
  float particleRate = 20;

  engine::Ref<engine::Transform> parent;
  engine::Quaternion targetRotation{1, 0, 0, 0};
  engine::Vector3 vCross{0, 0, 0};
  float angle = 0;
  float power = 0;

  void OnEnable() override;
  void FixedUpdate() override;

 private:
  engine::Routine Sample();
  void SetRate(float rate);
  engine::Vector3 lastPosition_{0, 0, 0};
  float lastSqr_ = 0;
};

class DestroyOnCollision : public engine::Component {
  ENGINE_COMPONENT(DestroyOnCollision)
 public:
  uint32_t hitLayer = 0;
  engine::Ref<SpaceShip> ship;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

class InitialSpeed : public engine::Component {
  ENGINE_COMPONENT(InitialSpeed)
 public:
  float initialSpeed = 10;
  engine::Ref<engine::Rigidbody> rb;
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace spacetd

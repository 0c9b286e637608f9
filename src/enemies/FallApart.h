// FallApart and SplitShipActivator: the break-apart death. A ship carrying the activator is
// replaced at death by a pooled copy built of a core and detachable parts: the parts burst off one
// after another with a blast, spin away and dissolve; the core dissolves last and ends in a big
// explosion.
#pragma once
#include <memory>
#include <vector>

#include "core/ZBoozinga.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class SpaceShip;
class ZPoolerObjects;

/// One detachable piece (or the core).
struct FallApartItem {
  engine::Ref<engine::Transform> part;
  engine::Ref<engine::Transform> collider;
  engine::Ref<engine::Transform> explosionPoint;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Transform> mesh;
  std::vector<engine::Ref<engine::Renderer>> renderers;

  engine::RoutineHandle routine;
  bool Exploded = false;
  std::vector<std::shared_ptr<engine::Material>> mats;
  int propId = 0;
  std::vector<engine::Vector3> vertices;

  void Init();
  void SetDissolve(float value);
  void Split(float power, float radius, float angularSpeed, engine::Rigidbody* rigidbody);
  void Reset(engine::Transform* parent);
  engine::Vector3 GetRandPosition() const;
  float Dissolve() const { return mats.empty() ? 0.0f : mats.front()->GetFloat(propId); }
};

class FallApart : public engine::Component {
  ENGINE_COMPONENT(FallApart)
 public:
  FallApart() = default;
  FallApart(const FallApart& other);

  bool destroyAtTheEnd = false;
  engine::Ref<engine::Transform> midCollider;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<engine::Transform> midMesh;
  std::vector<engine::Ref<engine::Renderer>> renderers;
  float baseDestructDelay = 1;
  std::vector<FallApartItem> items;
  EBigExplosion destructExplosion = EBigExplosion::big;
  float destructSize = 4;
  float minDestructionDelay = 1, maxDestructionDelay = 3;
  float destructTime = 2;
  float angularSpeed = 20;
  float explosionTimeFactor = 0.7f;
  float impulsePowerFactor = 5;
  float explosionRadiusFactor = 0.17f;
  EBigExplosion bigExplosion = EBigExplosion::big;
  float bigExpSize = 6;
  ESmallExplosion smallExplosion = ESmallExplosion::small;
  float smallMinDelay = 1, smallMaxDelay = 2;
  float smallMinSize = 2, smallMaxSize = 4;

  FallApartItem& baseItem() { return baseItem_; }
  /// Game time at which the core started dissolving; negative before.
  float coreStartedAt() const { return coreStartedAt_; }

  void Activate(engine::Transform& owner, engine::Rigidbody* rbOwner, SpaceShip* spaceShip);
  bool PartsExploded() const;
  void ResetItems();
  void CreateSmall(const engine::Vector3& pos, engine::Transform* parent) const;
  void CreateBig(EBigExplosion expType, const engine::Vector3& pos, float size, engine::Transform* parent) const;

  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine Explode(FallApartItem* item);
  engine::Routine SplitDelay(FallApartItem* item);
  engine::Routine BaseDestruct(FallApartItem* item);
  engine::Routine TwoPhaseDissolve(FallApartItem* item);

  bool initiated_ = false;
  FallApartItem baseItem_;
  float coreStartedAt_ = -1;
};

class SplitShipActivator : public engine::Component {
  ENGINE_COMPONENT(SplitShipActivator)
 public:
  SplitShipActivator() = default;
  SplitShipActivator(const SplitShipActivator& other)
      : engine::Component(other), fallApartPrefab(other.fallApartPrefab) {}

  engine::Ref<engine::GameObject> fallApartPrefab;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<SpaceShip> spaceShip;
  /// The copy taken at the last death.
  engine::Ref<FallApart> fallApart;

  void Awake() override;
  void OnDisable() override;
  void OnApplicationQuit() override { isApplicationQuitting_ = true; }

 private:
  ZPoolerObjects* pooler_ = nullptr;
  bool isApplicationQuitting_ = false;
};

}  // namespace spacetd

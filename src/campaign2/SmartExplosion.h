// Wrecks and explosions of the second campaign. SmartShipExploder (on every ship) leaves a wreck
// when its ship is switched off dead; SmartExplosion is the wreck: a copy of the bare hull that
// keeps the ship's motion, bursts into an explosion on every module and one over the whole, and
// dissolves in two stages ("_SliceAmount") before it returns to its pool. StructureExplosion is
// a structure's death: scattered explosions over its volume, then one large one.
#pragma once
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/math/Color.h"

namespace engine {
class Material;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

namespace spacetd {

class EnemyModule;
class SpaceShip;
class ZPoolerObjects;

class SmartExplosion : public engine::Component {
  ENGINE_COMPONENT(SmartExplosion)
 public:
  engine::GameObject* moduleExplosion = nullptr;
  engine::GameObject* shipExplosion = nullptr;
  float lifetime = 3;
  std::shared_ptr<engine::Material> dissolveMaterial;
  float dissolveTime1 = 0.5f, dissolveFactor = 0.5f, dissolveTime2 = 0.25f;
  std::vector<engine::Ref<EnemyModule>> listModules;
  std::shared_ptr<engine::Material> myMaterial;
  engine::Color mainColor{1, 1, 1, 1}, secondaryColor{1, 1, 1, 1};
  /// The wreck's own motion (wrecks coast; nothing else pushes them).
  engine::Vector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
  float angularDrag = 0.05f;

  float SliceAmount() const;
  void Init(engine::Rigidbody* shipBody, SpaceShip& ship);
  void CreateExplosions();
  void SetColors(const engine::Color& main, const engine::Color& secondary);

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  engine::Routine AnimateDissolve();
  engine::Routine AnimateLifetime();
  void InitParts();
  bool partsTaken_ = false;
  std::vector<engine::Ref<engine::MeshRenderer>> renderers_;
  ZPoolerObjects* pool1_ = nullptr;
  ZPoolerObjects* pool2_ = nullptr;
};

class SmartShipExploder : public engine::Component {
  ENGINE_COMPONENT(SmartShipExploder)
 public:
  /// The wreck template; all copies of a model share it, so all wrecks of a kind share a pool.
  engine::Ref<engine::GameObject> shipPrefab;
  static inline bool isApplicationQuitting = false;
  /// Wrecks made by this ship (read by tests).
  int wrecks = 0;

  void OnDisable() override;
  void OnApplicationQuit() override { isApplicationQuitting = true; }
};

class StructureExplosion : public engine::Component {
  ENGINE_COMPONENT(StructureExplosion)
 public:
  std::vector<engine::Ref<engine::Transform>> explosionBoxes;
  engine::GameObject* mainExplosionPrefab = nullptr;
  float mainExplosionSize = 3, mainDelay = 3, meshDelay = 0.2f;
  engine::GameObject* secondaryExplosionPrefab = nullptr;
  float secondaryExplosionSize = 1, secondaryDelay = 0.5f;
  engine::GameObject* explosionPrefab = nullptr;
  float componentExplosionSize = 2;

  void DoExplosion();
  void ExplodeComponent(engine::Transform& component);
  void Explode(const engine::Vector3& position, float size, engine::GameObject* prefab);
  engine::Vector3 GetRandomPosition() const;

 private:
  engine::Routine Sequence();
};

/// Switches its object off after a lifetime.
class SmartLifetime : public engine::Component {
  ENGINE_COMPONENT(SmartLifetime)
 public:
  float lifeTime = 2;
  void OnEnable() override;

 private:
  engine::Routine Run();
};

}  // namespace spacetd

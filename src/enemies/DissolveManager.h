// DissolveManager: the scene's pools of dissolve copies. A dead ship is switched off at once and
// returns to its pool; what the player sees is a pooled copy of its model that takes over its
// place and motion, dissolves away with small explosions and ends in a big one. One pool per
// dissolve template (one per ship model), and one pool of plain dummy copies that carry the big
// explosion of a suicider's blast.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class DissolveOnEnable;
class SpaceShip;
class ZHealth;
class ZPoolLifeTime;

/// One copy of a dissolve template.
struct DissolveItem {
  explicit DissolveItem(engine::GameObject* templateObject);

  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Transform> transform;
  engine::Ref<engine::GameObject> gameObject;
  engine::Ref<DissolveOnEnable> dissolve;
  engine::Ref<ZPoolLifeTime> poolLifeTime;
  /// The source ship, when its body was kinematic.
  engine::Ref<SpaceShip> ship;

  /// Takes over the placement, scale and motion of `source` (and the blast damage of `health`).
  void Initialize(engine::Transform& source, engine::Rigidbody* sourceBody, ZHealth* health);
  void Initialize(const engine::Vector3& position, const engine::Quaternion& rotation);
};

/// The copies of one template; never runs dry.
class DissolvePool {
 public:
  explicit DissolvePool(engine::GameObject* templateObject);

  std::shared_ptr<engine::Mesh> mesh;
  engine::Ref<engine::GameObject> dissolvePrefab;
  std::vector<std::unique_ptr<DissolveItem>> pooledList;

  /// The first item whose copy is inactive, or a new one.
  DissolveItem* GetPooled();
  DissolveItem* ActivateDissolve(engine::Transform& source, engine::Rigidbody* rb, ZHealth* health, float dissolveTime);
  DissolveItem* ActivateDissolve(const engine::Vector3& position, const engine::Quaternion& rotation, float dissolveTime);
  DissolveItem* ActivateDummy(engine::Transform& source, engine::Rigidbody* rb, float lifeTime);
  /// Destroys every copy; the pool stays and refills on demand.
  void ClearPool();
};

class DissolveManager : public engine::Component {
  ENGINE_COMPONENT(DissolveManager)
 public:
  DissolveManager() = default;
  /// A copy starts without pools.
  DissolveManager(const DissolveManager& other);

  engine::Ref<engine::GameObject> dissolveDummy;
  std::vector<engine::Ref<engine::GameObject>> dissolvePrefabs;

  /// The scene's manager, found in the scene (and initialised) when none is registered.
  static DissolveManager* GetInstance();

  /// Builds the pools once per manager.
  void Init();
  DissolvePool* GetDissolvePool(const engine::GameObject* dissolvePrefab);
  DissolvePool* GetDissolvePool(const std::shared_ptr<engine::Mesh>& mesh);
  DissolvePool* GetDummyDissolve() { return listDummy_.get(); }
  void ClearPools();

  void Awake() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<DissolvePool> listDummy_;
  std::vector<std::unique_ptr<DissolvePool>> list_;
  static inline engine::Ref<DissolveManager> instance_;
  static inline bool initialized_ = false;
};

}  // namespace spacetd

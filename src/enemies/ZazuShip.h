// The cube enemies. A ZazuShip splits when it dies into the smaller cubes of an n x n x n grid
// inside its own box, and those may split again; a nuclear kill passes half its damage down the
// generations and pays the bounties of every generation that would die of it unseen. The campaign
// spawner counts the live split cubes so that a round does not end while any remain.
//
// ZazuBoss arrives behind a shield fed by charger cubes that circle it; when the current chargers
// are all destroyed the shield fades and the boss can be hurt; at a fifth of its health it calls
// healer cubes once per life; at death it releases a few cubes in distinct cells.
//
// ShipPoolSource lets a scene without the campaign spawner (the enemy demo) hand out the pools of
// the cubes' fragments.
#pragma once
#include <memory>
#include <mutex>

#include "enemies/SpaceShip.h"
#include "platform/engine/Routine.h"

namespace engine {
class BoxCollider;
class LineRenderer;
class Material;
}  // namespace engine

namespace spacetd {

class ZPoolerObjects;
class ZazuBossChild;
class ZazuCharger;
class ZazuHealer;

class ShipPoolSource : public engine::Component {
  ENGINE_COMPONENT(ShipPoolSource)
 public:
  /// The pool of ships made from `shipTemplate`; none when the scene keeps none.
  virtual ZPoolerObjects* PoolFor(const engine::GameObject* shipTemplate) { (void)shipTemplate; return nullptr; }
};

class ZazuShip : public SpaceShip {
  ENGINE_COMPONENT(ZazuShip)
 public:
  // [SECTION] Designer data
  engine::Ref<engine::GameObject> childZazu;  ///< none: the cube does not split
  int inlineAmount = 2;                       ///< cells per edge of the split grid
  bool useFlock = false;                      ///< the released cubes share one new flock group

  // [SECTION] Run-time
  float cubeSize = 0;
  float childHealth = 0;
  engine::Ref<engine::BoxCollider> boxCollider;
  ZPoolerObjects* pooler = nullptr;
  engine::Ref<engine::Transform> rotationCube;
  engine::Ref<SpaceShip> childShip;
  bool initChildZazu = false;

  /// Releases the child cubes from this cube's box as it is now.
  virtual void GenerateChilds(bool nuclear, float damage);
  void OnKilled(bool nuclear) override;
  void FastDeath(float damage) override;
  void Awake() override;

  /// The pool the scene keeps for ships made from `shipTemplate` (the campaign spawner's, else a
  /// pool source's); none when there is none.
  static ZPoolerObjects* FindPool(const engine::GameObject* shipTemplate);

 protected:
  /// Where a cube's box lies: its centre and rotation, and its edge.
  struct Box {
    engine::Vector3 center{0, 0, 0};
    engine::Quaternion rotation = engine::Quat::Identity;
    float size = 0;
  };
  /// What a cube kind needs for a split, read from the live cube or from a template without
  /// changing it.
  struct Kind {
    const ZazuShip* cube = nullptr;
    ZPoolerObjects* pool = nullptr;
    float childHealth = 0;
    const SpaceShip* child = nullptr;
  };
  /// The box of a cube placed at `position` and `rotation` (a template's, read only).
  static Box BoxOf(const ZazuShip& cube, const engine::Vector3& position, const engine::Quaternion& rotation);
  static Kind KindOf(const ZazuShip& cube, int level, ZPoolerObjects* pool);
  /// The centre of cell (i, j, k) of a grid of `n` cells per edge.
  static engine::Vector3 CellCentre(const Box& box, int n, int i, int j, int k);
  static engine::Quaternion RandomRightAngle();
  /// Splits `kind` from `box` at `level`: unseen down the chain while the damage kills, then
  /// shown (and, nuclear, already hit).
  void Split(const Kind& kind, const Box& box, int level, bool nuclear, float damage);
  /// Takes a counted child from `pool` into the cell and shows it.
  engine::GameObject* Release(ZPoolerObjects& pool, const engine::Vector3& at, const engine::Quaternion& rotation,
                              int level, const std::shared_ptr<FlockGroup>& group);
  void SetUpChildren();
};

class ZazuBoss : public ZazuShip {
  ENGINE_COMPONENT(ZazuBoss)
 public:
  ZazuBoss();
  ZazuBoss(const ZazuBoss& other);
  ~ZazuBoss() override;

  // [SECTION] Designer data
  int childsLimit = 4;  ///< cubes released at death, in distinct random cells
  engine::Ref<engine::GameObject> shieldObj;
  engine::Ref<engine::GameObject> chargerPrefab;
  int chargerAmount = 6;
  float minHpActivator = 0.2f;
  engine::Ref<engine::GameObject> healerPrefab;
  int healerAmount = 6;

  // [SECTION] Run-time
  std::unique_ptr<ZPoolerObjects> poolCharger, poolHealer;
  int currentChargers = 0;
  std::mutex lockCharger;
  bool regenActive = false;
  bool listen = false;
  /// Counts the shields raised, so a charger of an earlier shield cannot take one down.
  int shieldGeneration = 0;

  /// A charger of the current shield was destroyed.
  void DecChild(const ZazuBossChild& child);
  void HealthChanged(ZHealth* sender, float factor);
  bool AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider* hit) override;
  void GenerateChilds(bool nuclear, float damage) override;
  /// The shield material's alpha (1 opaque).
  float ShieldAlpha() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetShieldAlpha(float alpha);
  engine::Routine ReleaseChildren(ZPoolerObjects* pool, int count, float delay);
  engine::Routine ShieldFadeIn();
  engine::Routine ShieldFadeOut();
  void DestroyChargers();
};

class ZazuBossChild : public SpaceShip {
  ENGINE_COMPONENT(ZazuBossChild)
 public:
  engine::Ref<ZazuBoss> boss;
  float spawnRadius = 20;
  /// The boss's shield this child was released for.
  int shieldGeneration = 0;

  /// Every step while the boss exists and is active.
  virtual void CustomUpdate() {}
  /// Every step once the boss is gone or inactive.
  virtual void CustomStop() {}
};

class ZazuCharger : public ZazuBossChild {
  ENGINE_COMPONENT(ZazuCharger)
 public:
  engine::Ref<engine::LineRenderer> chargerLine;
  float shieldRadius = 20;
  engine::Vector3 dir{0, 0, 0};

  void OnEnable() override;
  void OnKilled(bool nuclear) override;
  void CustomUpdate() override;
};

class ZazuHealer : public ZazuBossChild {
  ENGINE_COMPONENT(ZazuHealer)
 public:
  engine::Ref<engine::Transform> healEffect;
  LevelAttr healPerSec;
  float HealPerSec = 0;

  void UpdateWithLvl() override;
  void OnEnable() override;
  void CustomUpdate() override;
  void CustomStop() override;

 private:
  engine::Routine Heal();
};

}  // namespace spacetd

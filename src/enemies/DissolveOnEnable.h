// DissolveOnEnable: the dissolve of a dead ship's copy. Over its first phase (dissolveTime seconds)
// the hull's "_SliceAmount" climbs to destroyMeshFactor while small explosions pop on it; then a
// big explosion goes off (with an optional blast), the slice climbs on through the second phase
// and the copy switches itself off dissolveTime + 3 s after it appeared.
#pragma once
#include <memory>
#include <vector>

#include "core/EOwner.h"
#include "core/ZBoozinga.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class DissolveOnEnable : public engine::Component {
  ENGINE_COMPONENT(DissolveOnEnable)
 public:
  /// The copy's state is its own: a copy of the component starts again.
  DissolveOnEnable() = default;
  DissolveOnEnable(const DissolveOnEnable& other);

  EOwner shipType = EOwner::Player;
  bool addExplosionImpulse = true;
  bool addExplosionDamage = false;
  bool damageByHealth = true;
  float damageFactor = 0.33f;
  float explosionDamage = 40;
  float impulsePowerFactor = 20;
  float explosionRadiusFactor = 0.08f;
  float dissolveTime = 2;
  float destroyMeshFactor = 0.5f;
  ESmallExplosion smallExplosion = ESmallExplosion::small;
  float smallExpSecDelay = 0.3f;
  float smallMinSize = 1, smallMaxSize = 2;
  float randomRadius = 3;
  bool meshRandomPoint = false;
  std::shared_ptr<engine::Mesh> mesh;
  bool scaledRadius = false;
  engine::Ref<engine::Transform> scaledTarget;
  EBigExplosion bigExplosion = EBigExplosion::big;
  float bigExpSize = 5;
  /// Length of the second phase, in units of dissolveTime.
  float bigExpTime = 0.4f;
  uint32_t layerMask = 256;

  /// Blast damage of this death.
  float damage = 0;
  /// Dissolve progress t (1 at the end of the first phase).
  float scale = 0;
  bool bigExpSpawned = false;

  void SetDamage(float maxHealth);
  /// Switches the copy off, which returns it to its pool.
  void Destroy();
  /// The slice every material of the copy shows now.
  float SliceAmount() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void Init();
  void SetSlice(float value);
  engine::Vector3 SmallPoint() const;
  void Blast();

  bool initialized_ = false;
  std::vector<std::shared_ptr<engine::Material>> mats_;
  engine::Ref<engine::Rigidbody> rb_;
  std::vector<engine::Vector3> vertices_;
  float startTime_ = 0;
  float timeSmall_ = 0;
  int propId_ = 0;
  engine::RoutineHandle destroy_;
};

}  // namespace spacetd

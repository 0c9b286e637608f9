// WormShip: the worm, a long flocking enemy of a head and a chain of body cells. A hit lights the
// struck cell, which stays fully lit for a moment and then fades; the damage also counts against
// the worm's scare health, and once that is spent the worm is scared and flees. The hull is one
// pool of health for all cells. The mouth's latch ray tells the behaviour state when the head
// touches the hull it hunts.
#pragma once
#include <memory>
#include <vector>

#include "enemies/FlockShip.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Physics.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace spacetd {

/// The glow of one body cell after a hit: full until timeDelay, fading until timeFade.
struct WormCellGlow {
  std::shared_ptr<engine::Material> material;
  engine::Ref<engine::MeshRenderer> renderer;
  int propId = 0;
  float value = 0;     ///< the glow last written to the material
  float newValue = 0;
  float totalDelay = 0.7f;
  float flashDelay = 0.2f;
  float flashFade = 0.5f;
  float timeDelay = -1;
  float timeFade = -1;

  /// Restarts the glow from `now`.
  void Hitted(float now) {
    timeDelay = now + flashDelay;
    timeFade = now + flashDelay + flashFade;
  }
  /// The glow at `now`: 1 while lit, then a linear fade to 0.
  float GlowAt(float now) const {
    if (now < timeDelay) return 1;
    if (now < timeFade) return flashFade > 0 ? (timeFade - now) / flashFade : 0;
    return 0;
  }
  /// Samples the glow and writes it to the material when it changed.
  void Refresh(float now);
};

class WormShip : public FlockShip {
  ENGINE_COMPONENT(WormShip)
 public:
  LevelAttr wormHealth;
  engine::Ref<engine::Transform> raycaster;
  float raycastDistance = 2;
  uint32_t raycastMask = 0;
  std::vector<engine::Ref<engine::Collider>> listCollider;
  float flashDelay = 0.2f;
  float flashFade = 0.5f;
  float animationDelay = 0.2f;

  engine::RaycastResult hit;
  int propId = 0, delayId = 0;
  std::vector<WormCellGlow> listItems;
  int index = -1;
  float healthValue = 0;

  /// The latch ray from the mouth; the result stays in `hit`.
  bool CheckRaycast();
  void SetScared() { Scared = true; }
  engine::Vector3 HitPoint() const { return hit.point; }
  engine::Vector3 HitNormal() const { return hit.normal; }

  bool AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider* collider) override;
  void UpdateWithLvl() override;
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine GlowRoutine();
};

}  // namespace spacetd

// OverheatAnimation: the vents of a turret model. When the weapon overheats, two plates slide
// open, particles blow out and fade, and the plates close again, all within the weapon's
// cooling time when it is long enough.
#pragma once
#include <vector>

#include "core/Timer.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace engine {
class ParticleSystem;
}

namespace spacetd {

class ZWeapon;
struct WeaponOverheatArgs;

class OverheatAnimation : public engine::Component {
  ENGINE_COMPONENT(OverheatAnimation)
 public:
  float distance = 0.35f;
  float openTime = 0.5f;
  float closeTime = 0.5f;
  float rateOverTime = 100;
  engine::Ref<engine::Transform> leftPart;
  engine::Ref<engine::Transform> rightPart;
  std::vector<engine::Ref<engine::ParticleSystem>> listParticles;
  engine::Ref<ZWeapon> weapon;
  Timer timer;
  engine::Vector3 initLeft{0, 0, 0};
  engine::Vector3 initRight{0, 0, 0};
  float waitTime = 0;
  float progress = 0;

  /// Plates at open share p (0 at rest, 1 fully open).
  void SetPlates(float p);
  /// Every particle system's emission at share p of the full rate.
  void SetParticles(float p);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowParticles(bool show);
  engine::Routine Vent(float coolingTime);
  engine::Subscription subscription_ = 0;
};

}  // namespace spacetd

// ZPiercingBullet: a projectile that flies on through its targets, each later one taking less.
#pragma once
#include <vector>

#include "core/ZBullet.h"

namespace spacetd {

class ZPiercingBullet : public ZBullet {
  ENGINE_COMPONENT(ZPiercingBullet)
 public:
  /// Share of the damage lost at each target passed.
  float damageReduction = 0.33f;
  /// The roots already damaged by this flight.
  std::vector<engine::Ref<engine::Transform>> hittedList;

  /// Counts the hit for the first target only, but kills and score for every target.
  void PlayerHitted(bool killedTarget, ZHealth* target) override;

  void OnEnable() override;
  void FixedUpdate() override;

 private:
  bool AlreadyHit(const engine::Transform* root) const;
};

}  // namespace spacetd

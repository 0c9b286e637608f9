// ZScaledBullet: a projectile that grows with its distance from the camera, so far shots stay visible.
#pragma once
#include "core/ZBullet.h"

namespace spacetd {

class ZScaledBullet : public ZBullet {
  ENGINE_COMPONENT(ZScaledBullet)
 public:
  float minSize = 1;
  float maxSize = 2;
  float maxScaledDistance = 100;

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void Rescale();
  engine::Ref<engine::Transform> camera_;
};

}  // namespace spacetd

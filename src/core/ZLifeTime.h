// ZLifeTime: destroys its object a fixed time after it first became active.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZLifeTime : public engine::Component {
  ENGINE_COMPONENT(ZLifeTime)
 public:
  float maxLifeTime = 60;
  float lifeTime = 0;  ///< seconds left

  void Awake() override { lifeTime = maxLifeTime; }
  void FixedUpdate() override;
};

}  // namespace spacetd

// ZPoolLifeTime: deactivates its object (returning it to its pool) a fixed time after each enable.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZPoolLifeTime : public engine::Component {
  ENGINE_COMPONENT(ZPoolLifeTime)
 public:
  /// Seconds of game time; 0 or less keeps the object active until someone deactivates it.
  float lifeTime = 2;
  /// Detach to the scene root (keeping the world placement) before deactivating.
  bool removeParent = false;

  /// Ends the object now.
  void Destroy();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::RoutineHandle scheduled_;
};

}  // namespace spacetd

// SimpleBullet and JobBullet: the two kinds of bullet of the bullet job demo. A simple bullet moves
// itself: each physics step it casts its own ray one step ahead, steers toward a random point of
// the box and wraps around the box's faces. A job bullet has no behaviour: the manager's jobs move
// its transform.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace spacetd {

class BulletManager;

/// Per axis, a coordinate above the box's maximum comes back at the minimum and one below the
/// minimum at the maximum.
engine::Vector3 WrapInBox(engine::Vector3 position, const engine::Vector3& minPos, const engine::Vector3& maxPos);

class SimpleBullet : public engine::Component {
  ENGINE_COMPONENT(SimpleBullet)
 public:
  float speed = 40;
  engine::Vector3 minPos{0, 0, 0}, maxPos{0, 0, 0};
  uint32_t layerMask = 256;
  engine::RaycastResult hit;
  engine::Vector3 dirSpeed{0, 0, 0};
  engine::Vector3 pos{0, 0, 0};
  engine::Vector3 target{0, 0, 0};
  /// Ray hits (respawns) since it was made.
  int respawns = 0;

  void OnEnable() override;
  void FixedUpdate() override;
};

class JobBullet : public engine::Component {
  ENGINE_COMPONENT(JobBullet)
 public:
  engine::Ref<BulletManager> manager;
  void Awake() override;
};

}  // namespace spacetd

// ZMultiRocket: a rocket drawn as a cluster of small rockets; on a hit each of them bursts with a
// small explosion of its own. SwarmRockets makes the cluster's parts wander around its centre.
#pragma once
#include <vector>

#include "core/ZRocket.h"
#include "core/ZBoozinga.h"

namespace spacetd {

class ZMultiRocket : public ZRocket {
  ENGINE_COMPONENT(ZMultiRocket)
 public:
  ESmallExplosion smallExplosion = ESmallExplosion::small;
  float size = 1;
  std::vector<engine::Ref<engine::Transform>> rockets;  ///< the visual rockets

 protected:
  void Hitted(engine::Collider* collider) override;
};

class SwarmRockets : public engine::Component {
  ENGINE_COMPONENT(SwarmRockets)
 public:
  std::vector<engine::Ref<engine::Transform>> rockets;
  float speed = 1;
  float radius = 1;
  float minDelay = 0.1f, maxDelay = 0.3f;
  std::vector<engine::Vector3> points;         ///< where each part wanders to
  std::vector<engine::Vector3> defaultPoints;  ///< each part's place in the cluster
  float delta = 0;

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  engine::Routine Wander(size_t index);
};

}  // namespace spacetd

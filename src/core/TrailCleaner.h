// TrailCleaner: clears a projectile's trail each time it is enabled, so a reused projectile
// draws no streak from where it last flew.
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {
class TrailRenderer;
}

namespace spacetd {

class TrailCleaner : public engine::Component {
  ENGINE_COMPONENT(TrailCleaner)
 public:
  engine::Ref<engine::TrailRenderer> trail;

  void OnEnable() override;
};

}  // namespace spacetd

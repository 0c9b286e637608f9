// SimpleExplode: one small explosion where a ship died. A ship returned to its pool alive makes none.
#pragma once
#include "core/ZBoozinga.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZHealth;

class SimpleExplode : public engine::Component {
  ENGINE_COMPONENT(SimpleExplode)
 public:
  SimpleExplode() = default;
  SimpleExplode(const SimpleExplode& other)
      : engine::Component(other),
        explosionType(other.explosionType),
        smallMinSize(other.smallMinSize),
        smallMaxSize(other.smallMaxSize) {}

  ESmallExplosion explosionType = ESmallExplosion::sparkles;
  float smallMinSize = 1, smallMaxSize = 2;

  void Awake() override;
  void OnDisable() override;

 private:
  engine::Ref<ZHealth> health_;
};

}  // namespace spacetd

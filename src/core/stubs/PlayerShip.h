// PlayerShip: stand-in for the co-op voyage's shared ship until that mode lands. Outside the
// voyage there is none; the player-ship steering profiles then steer by nothing.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class PlayerShip : public engine::Component {
  ENGINE_COMPONENT(PlayerShip)
 public:
  /// The shared ship while it exists.
  static PlayerShip* Instance() { return instance_.Get(); }

  void Awake() override {
    if (!instance_) instance_ = this;
  }
  void OnDestroy() override {
    if (instance_.Get() == this) instance_ = nullptr;
  }

 private:
  static inline engine::Ref<PlayerShip> instance_;
};

}  // namespace spacetd

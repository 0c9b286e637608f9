// SharedShip: the co-op voyage's shared ship as the combat core and the enemies see it: the
// turret layout the crew mans and the hull that enemy flocks fly around and hunt. The voyage's
// PlayerShip is the one instance while it exists; outside the voyage there is none, and the
// steering profiles that follow it then steer by nothing.
#pragma once
#include "core/StationSetup.h"

namespace spacetd {

class SharedShip : public StationSetup {
  ENGINE_COMPONENT(SharedShip)
 public:
  /// The shared ship while it exists.
  static SharedShip* Instance() { return instance_.Get(); }

  void Awake() override {
    if (!instance_) instance_ = this;
  }
  void OnDestroy() override {
    if (instance_.Get() == this) instance_ = nullptr;
  }

 protected:
  static inline engine::Ref<SharedShip> instance_;
};

}  // namespace spacetd

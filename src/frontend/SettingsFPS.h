// SettingsFPS: the frame counter, shown or hidden by the settings when it starts.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

/// Shows its object exactly when the settings ask for the frame counter.
class SettingsFPS : public engine::Component {
  ENGINE_COMPONENT(SettingsFPS)
 public:
  void Start() override;
};

}  // namespace spacetd

// TurretBotSettings: what a crew bot in this seat of the shared ship goes by: whether a bot may
// take the seat at all, the enemy kinds it hunts, most wanted first, and whether it keeps to
// targets within an angle of the seat's forward axis.
#pragma once
#include <vector>

#include "core/EOwner.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class TurretBotSettings : public engine::Component {
  ENGINE_COMPONENT(TurretBotSettings)
 public:
  bool botCanUse = true;
  std::vector<EOwner> priorityTargets;
  bool checkAngle = false;
  float maxAngle = 90;
};

}  // namespace spacetd

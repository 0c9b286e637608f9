// RepairWidget.
#include "campaign2/RepairWidget.h"

#include "campaign2/ShipModule.h"
#include "core/PlayerController.h"
#include "core/SoundManager.h"

namespace spacetd {

float RepairWidget::FixPrice(const ShipModule& module) const {
  return repairCostFactor * static_cast<float>(module.RefundCredits());
}

bool RepairWidget::ButtonFix(ShipModule& module) {
  if (!module.IsDamaged) return false;
  int cost = FixCost(module);
  SoundManager* sounds = SoundManager::Instance();
  if (PlayerController::Credits < cost) {
    if (sounds) sounds->PlayNegative();
    return false;
  }
  if (sounds) sounds->PlayMoney();
  PlayerController::Credits -= cost;
  module.FixIt();
  return true;
}

}  // namespace spacetd

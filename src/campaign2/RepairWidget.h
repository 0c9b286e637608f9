// RepairWidget: fixing damaged modules in warp, for a fixed fraction of a module's credit refund.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ShipModule;

class RepairWidget : public engine::Component {
  ENGINE_COMPONENT(RepairWidget)
 public:
  static RepairWidget* Instance() { return instance_.Get(); }

  float repairCostFactor = 0.1f;

  void InitInstance() { instance_ = this; }
  /// The price shown: the factor times the module's credit refund.
  float FixPrice(const ShipModule& module) const;
  /// What is charged: the price truncated.
  int FixCost(const ShipModule& module) const { return static_cast<int>(FixPrice(module)); }
  /// Pays and fixes a damaged module; false (and the refusal sound) when credits are short.
  bool ButtonFix(ShipModule& module);

  void OnDestroy() override {
    if (instance_.Get() == this) instance_ = nullptr;
  }

 private:
  static inline engine::Ref<RepairWidget> instance_;
};

}  // namespace spacetd

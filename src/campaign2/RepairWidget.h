// RepairWidget: fixing damaged modules in warp. A fix button floats over every damaged module,
// showing its price: a fixed fraction of the module's credit refund.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class ShipModule;

class RepairWidget : public engine::Component {
  ENGINE_COMPONENT(RepairWidget)
 public:
  static RepairWidget* Instance() { return instance_.Get(); }

  float repairCostFactor = 0.1f;
  /// The first button, placed under the widget in the scene; more are copies of it. It has a
  /// Button and, below it, a Text for the price.
  engine::Ref<engine::GameObject> buttonPrefab;

  /// A button and the damaged module it floats over.
  struct RepairButton {
    engine::Ref<engine::GameObject> button;
    engine::Ref<ShipModule> module;
  };
  const std::vector<RepairButton>& Buttons() const { return listButtons_; }

  void InitInstance();
  /// The price shown: the factor times the module's credit refund.
  float FixPrice(const ShipModule& module) const;
  /// What is charged: the price truncated.
  int FixCost(const ShipModule& module) const { return static_cast<int>(FixPrice(module)); }
  /// Pays and fixes a damaged module; false (and the refusal sound) when credits are short.
  bool ButtonFix(ShipModule& module);
  /// One button over each damaged module, front to back, reusing the buttons made before.
  void ShowButtons();
  void HideButtons();

  void LateUpdate() override;
  void OnDestroy() override {
    if (instance_.Get() == this) instance_ = nullptr;
  }

 private:
  void Init(RepairButton& entry, ShipModule& module);

  std::vector<RepairButton> listButtons_;
  static inline engine::Ref<RepairWidget> instance_;
};

}  // namespace spacetd

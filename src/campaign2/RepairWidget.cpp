// RepairWidget: the fix buttons, their prices and their places over the modules.
#include "campaign2/RepairWidget.h"

#include <cstdio>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace spacetd {

// Keeps a list of fix buttons, headed by the scene's own button, and floats one over each damaged
// module. ShowButtons hands the buttons out and adds copies when they run short; Init ties each to
// its module and price. A click leads to ButtonFix, which charges, repairs and hides the button,
// while LateUpdate keeps the visible ones over their modules.
void RepairWidget::InitInstance() {
  instance_ = this;
  listButtons_.clear();
  if (engine::GameObject* first = buttonPrefab.Get()) listButtons_.push_back({first, nullptr});
  HideButtons();
}

float RepairWidget::FixPrice(const ShipModule& module) const {
  return repairCostFactor * static_cast<float>(module.RefundCredits());
}

bool RepairWidget::ButtonFix(ShipModule& module) {
  if (!module.IsDamaged) return false;
  int cost = FixCost(module);
  SoundManager* sounds = SoundManager::Instance();
  // Credits equal to the cost are enough. A refusal changes neither the credits nor the module.
  if (PlayerController::Credits < cost) {
    if (sounds) sounds->PlayNegative();
    return false;
  }
  if (sounds) sounds->PlayMoney();
  PlayerController::Credits -= cost;
  module.FixIt();
  for (RepairButton& entry : listButtons_)
    if (entry.module.Get() == &module)
      if (engine::GameObject* button = entry.button.Get()) button->SetActive(false);
  return true;
}

void RepairWidget::HideButtons() {
  for (RepairButton& entry : listButtons_)
    if (engine::GameObject* button = entry.button.Get()) button->SetActive(false);
}

void RepairWidget::ShowButtons() {
  // Hiding all first leaves the surplus buttons hidden when fewer modules are damaged than last
  // time.
  HideButtons();
  ModuleController* ship = ModuleController::Instance();
  engine::GameObject* prefab = buttonPrefab.Get();
  if (!ship || !prefab) return;
  size_t next = 0;
  for (ShipModule* module : ship->Modules()) {
    if (!module->IsDamaged) continue;
    if (next == listButtons_.size()) {
      engine::GameObject* copy = engine::Instantiate(prefab, prefab->transform().parent(), false);
      copy->name = prefab->name + " " + std::to_string(next + 1);
      listButtons_.push_back({copy, nullptr});
    }
    // The reference is taken after the list has grown, because push_back may move its entries.
    Init(listButtons_[next++], *module);
  }
}

void RepairWidget::Init(RepairButton& entry, ShipModule& module) {
  entry.module = &module;
  engine::GameObject* button = entry.button.Get();
  if (!button) return;
  char price[32];
  std::snprintf(price, sizeof price, "%.0f", static_cast<double>(FixPrice(module)));
  if (auto* text = button->GetComponentInChildren<engine::Text>(true)) text->text = std::string("FIX ") + price;
  if (auto* click = button->GetComponent<engine::Button>()) {
    // A reused button would otherwise also fix the module it served before.
    click->onClick.Clear();
    // Held as a Ref and looked up on the click, since the module may be gone by then.
    engine::Ref<ShipModule> target = &module;
    click->onClick.Subscribe([this, target] {
      if (ShipModule* own = target.Get()) ButtonFix(*own);
    });
  }
  button->SetActive(true);
}

// Over its module while the module is in front of the camera and no full window is open.
void RepairWidget::LateUpdate() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  for (RepairButton& entry : listButtons_) {
    engine::GameObject* button = entry.button.Get();
    ShipModule* module = entry.module.Get();
    if (!button || !module || !button->activeSelf()) continue;
    engine::Vector3 screen = camera->WorldToScreenPoint(module->transform()->position());
    // A point behind the camera has no positive depth, and its screen position would be
    // meaningless.
    bool shown = screen.z > 0 && !Campaign2::WindowOpened;
    // Hidden by scale, not by deactivating: this loop skips inactive buttons, so a deactivated one
    // would not come back when the view clears.
    button->transform().SetLocalScale(engine::Vector3(shown ? 1.0f : 0.0f));
    if (shown) button->transform().SetPosition({screen.x, screen.y, 0});
  }
}

}  // namespace spacetd

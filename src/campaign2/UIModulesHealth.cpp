// Module health bars.
#include "campaign2/UIModulesHealth.h"

#include <algorithm>
#include <cmath>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "frontend/SettingsFlat.h"

namespace spacetd {

// Shows the ship modules' health as a column of bars. The campaign's start event leads to Show,
// which stores the modules and has ShowHealth fill the column, reusing earlier bars and copying
// the template for new ones; the end and load events hide it. From then on each bar works alone,
// its FixedUpdate easing two values towards the module's health and redrawing. Init ties a bar to
// its module; a mirrored bar has an x scale of -1 and its texts another -1, which cancel out.
void UIModuleHealth::Init(ShipModule& shown, bool mirrored) {
  module = &shown;
  float side = mirrored ? -1.0f : 1.0f;
  transform()->SetLocalScale(engine::Vector3(side, 1, 1));
  for (const engine::Ref<engine::Text>& text : {textHull, textPercent})
    if (engine::Text* own = text.Get()) own->transform()->SetLocalScale(engine::Vector3(side, 1, 1));
  if (engine::Image* icon = imageMaskIcon.Get()) {
    icon->sprite.clear();
    icon->sprite = shown.icon;
  }
  InitSlider();
}

void UIModuleHealth::InitSlider() {
  ShipModule* own = module.Get();
  // Both values start at the current health, so a new bar opens without a trail.
  hFactor = hFactor2 = own ? own->PercentHealth() : 0;
  UpdateSlider(hFactor, hFactor2);
  UpdateText();
}

// The trail spans between the two values; the fill shows the smaller.
void UIModuleHealth::UpdateSlider(float fast, float slow) {
  // After damage the fast value is the lower one: with 0.6 and 0.9 the fill stops at 0.6 and the
  // trail covers 0.6 to 0.9. After healing the slow value is the lower one, so the fill creeps up
  // behind the trail.
  float low = std::min(fast, slow), high = std::max(fast, slow);
  if (engine::RectTransform* trail = handle.Get()) {
    trail->SetAnchors({low, 0}, {high, 1});
    // Zero offsets make the trail end exactly at its anchors.
    trail->SetOffsetMin({0, 0});
    trail->SetOffsetMax({0, 0});
  }
  if (engine::Image* fill = imageFill.Get()) fill->SetFillAmount(low);
}

void UIModuleHealth::UpdateText() {
  ShipModule* own = module.Get();
  if (!own) return;
  // Remembers the value the texts now show, so that FixedUpdate rewrites them only when health
  // changes.
  lastValue = own->PercentHealth();
  if (engine::Text* hull = textHull.Get()) hull->text = std::to_string(static_cast<int>(std::lround(own->Health)));
  if (engine::Text* percent = textPercent.Get())
    percent->text = std::to_string(static_cast<int>(std::lround(own->PercentHealth() * 100))) + " %";
}

void UIModuleHealth::FixedUpdate() {
  ShipModule* own = module.Get();
  if (!own) return;
  float p = own->PercentHealth();
  // The slow value follows the fast one, not the health itself. With the default speeds, a drop
  // from 1 to 0.5 takes the fast value to 0.71 in the first step and the slow one to 0.9855.
  hFactor += addSpeed * (p - hFactor);
  hFactor2 += fillSpeed * (hFactor - hFactor2);
  UpdateSlider(hFactor, hFactor2);
  if (p != lastValue) UpdateText();
}

void UIModulesHealth::InitInstance() {
  instance_ = this;
  leftHanded_ = SettingsFlat::Lefthanded;
  if (UIModuleHealth* source = healthPrefab.Get()) source->gameObject()->SetActive(false);
  Campaign2::OnStart.Subscribe([this] {
    if (Campaign2* campaign = Campaign2::Instance())
      if (ModuleController* ship = campaign->ship.Get()) Show(ship->Modules());
  }, this);
}

void UIModulesHealth::Init() {
  Campaign2::OnEnd.Subscribe([this](EEndType) { Hide(); }, this);
  Campaign2::OnLoad.Subscribe([this](tavro::CampaignState&) { Hide(); }, this);
}

// The handlers capture `this`, so all three subscriptions must end with the component.
void UIModulesHealth::OnDestroy() {
  Campaign2::OnStart.UnsubscribeOwner(this);
  Campaign2::OnEnd.UnsubscribeOwner(this);
  Campaign2::OnLoad.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

void UIModulesHealth::Show(const std::vector<ShipModule*>& modules) {
  listModules.clear();
  for (ShipModule* module : modules) listModules.emplace_back(module);
  ShowHealth();
  if (engine::GameObject* own = grid.Get()) own->SetActive(true);
}

void UIModulesHealth::Hide() {
  ClearHealth();
  if (engine::GameObject* own = grid.Get()) own->SetActive(false);
}

int UIModulesHealth::ShownBars() const {
  int shown = 0;
  for (const auto& bar : list)
    if (UIModuleHealth* own = bar.Get(); own && own->gameObject()->activeSelf()) ++shown;
  return shown;
}

// Bars are only hidden, so the next ShowHealth can use them again.
void UIModulesHealth::ClearHealth() {
  for (const auto& bar : list)
    if (UIModuleHealth* own = bar.Get()) own->gameObject()->SetActive(false);
}

// The back module's bar comes first, at the top.
void UIModulesHealth::ShowHealth() {
  ClearHealth();
  UIModuleHealth* source = healthPrefab.Get();
  if (!source) return;
  size_t count = listModules.size();
  for (size_t i = 0; i < count; ++i) {
    ShipModule* module = listModules[i].Get();
    if (!module) continue;
    if (i == list.size()) {
      engine::GameObject* copy = engine::Instantiate(source->gameObject(), source->transform()->parent(), false);
      list.emplace_back(copy->GetComponent<UIModuleHealth>());
    }
    UIModuleHealth* bar = list[i].Get();
    // Rows count from the end of the list: with three modules and a spacing of 52, the first sits
    // at -104 and the last at 0, the top.
    float row = static_cast<float>(count - 1 - i);
    if (auto* rect = engine::RectTransform::Of(bar->gameObject())) rect->SetAnchoredPosition({0, -row * spacing});
    // Handedness is read at each showing, so a changed setting applies from the next one. The bar
    // is filled in before it becomes visible.
    bar->Init(*module, UIModuleHealth::MirroredFor(SettingsFlat::Lefthanded));
    bar->gameObject()->SetActive(true);
  }
}

}  // namespace spacetd

// PowerWidget: the split, its scaling to the pool, its three outputs and its save records.
#include "campaign2/PowerWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "platform/ui/Text.h"

namespace spacetd {

std::string PowerWidget::Percent(float fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(fraction * 100));
  return text;
}

void PowerWidget::InitInstance() {
  instance_ = this;
  Campaign2::OnCloseAll.Subscribe([this] {
    if (IsShown()) Close();
  }, this);
  Campaign2::OnSave.Subscribe([this](tavro::CampaignState& s) { OnSave(s); }, this);
  Campaign2::OnLoad.Subscribe([this](tavro::CampaignState& s) { OnLoad(s); }, this);
  Campaign2::OnLoaded.Subscribe([this] { OnLoaded(); }, this);
}

void PowerWidget::Init() {
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  ship->OnEnergyDistributionChanged.Subscribe([this](const EnergyDistribution& d) { InvalidateEnergyDistribution(d); },
                                              this);
  InvalidateEnergyDistribution(ship->FixedDistribution());
}

void PowerWidget::InvalidateEnergyDistribution(const EnergyDistribution& fixed) {
  energyDistribution = fixed;
  maxPower = fixed.MaxPower();
  if (playerDistribution.TotalPower() == 0) ResetPlayerDistribution();
  ScalePlayerDistribution();
  InvalidateNewPowerParams();
  if (IsShown()) RefreshTexts();
}

// Each channel is filled toward a third of the ship's whole energy.
void PowerWidget::ResetPlayerDistribution() {
  const EnergyDistribution& e = energyDistribution;
  playerDistribution.Clear();
  float third = e.TotalPower() / 3;
  playerDistribution.DamageEnergy = std::max(0.0f, third - e.DamageEnergy);
  playerDistribution.RepairEnergy = std::max(0.0f, third - e.RepairEnergy);
  playerDistribution.CoolingEnergy = std::max(0.0f, third - e.CoolingEnergy);
}

// Shares and the unassigned part always add up to the pool, in the proportions they had.
void PowerWidget::ScalePlayerDistribution() {
  float total = playerDistribution.TotalPower();
  if (total == 0) return;
  float ratio = energyDistribution.VariableEnergy / total;
  playerDistribution.DamageEnergy *= ratio;
  playerDistribution.RepairEnergy *= ratio;
  playerDistribution.CoolingEnergy *= ratio;
  playerDistribution.VariableEnergy *= ratio;
}

void PowerWidget::InvalidateNewPowerParams() {
  DamageFactor = DamageChannel() / 100;
  RepairValue = RepairChannel() * baseRepair / 100;
  CoolingRate = CoolingChannel() * baseCooling / 100;
  OnDamageChange.Invoke(DamageFactor);
  OnRepairChange.Invoke(RepairValue);
  OnCoolingChange.Invoke(CoolingRate);
}

void PowerWidget::ButDefault() {
  ResetPlayerDistribution();
  ScalePlayerDistribution();
  InvalidateNewPowerParams();
  if (IsShown()) RefreshTexts();
}

// A slider never goes below its channel's fixed energy nor above what the pool has left, so a
// move is clamped to that range before it changes the split.
void PowerWidget::Moved(float& share, float fixed, float value) {
  float top = SliderMax(fixed, share);
  value = std::clamp(value, fixed, std::max(fixed, top));
  share = value - fixed;
  playerDistribution.VariableEnergy =
      std::max(0.0f, energyDistribution.VariableEnergy -
                         (playerDistribution.DamageEnergy + playerDistribution.RepairEnergy + playerDistribution.CoolingEnergy));
}

void PowerWidget::OnDamage(float value) {
  Moved(playerDistribution.DamageEnergy, energyDistribution.DamageEnergy, value);
  DamageFactor = DamageChannel() / 100;
  if (IsShown()) RefreshTexts();
  OnDamageChange.Invoke(DamageFactor);
}

void PowerWidget::OnRepair(float value) {
  Moved(playerDistribution.RepairEnergy, energyDistribution.RepairEnergy, value);
  RepairValue = baseRepair * RepairChannel() / 100;
  if (IsShown()) RefreshTexts();
  OnRepairChange.Invoke(RepairValue);
}

void PowerWidget::OnCooling(float value) {
  Moved(playerDistribution.CoolingEnergy, energyDistribution.CoolingEnergy, value);
  CoolingRate = baseCooling * CoolingChannel() / 100;
  if (IsShown()) RefreshTexts();
  OnCoolingChange.Invoke(CoolingRate);
}

// [SECTION] Showing

bool PowerWidget::IsShown() const {
  engine::GameObject* own = panel.Get();
  return own && own->activeSelf();
}

void PowerWidget::Open() {
  if (engine::GameObject* own = panel.Get()) own->SetActive(true);
  RefreshTexts();
}

void PowerWidget::Close() {
  if (engine::GameObject* own = panel.Get()) own->SetActive(false);
}

void PowerWidget::RefreshTexts() {
  auto set = [](const engine::Ref<engine::GameObject>& object, const std::string& text) {
    if (engine::GameObject* own = object.Get())
      if (auto* label = own->GetComponent<engine::Text>()) label->text = text;
  };
  char repair[32];
  std::snprintf(repair, sizeof repair, "%.1f", static_cast<double>(RepairValue));
  set(textPowerValue, "Power " + Percent(energyDistribution.TotalPower() / 100));
  set(textDamageValue, "Damage " + Percent(DamageFactor));
  set(textRepairValue, std::string("Repair ") + repair + " /s");
  set(textCoolingValue, "Cooling " + Percent(CoolingChannel() / 100));
}

// [SECTION] Saves

void PowerWidget::OnSave(tavro::CampaignState& state) {
  auto power = std::make_shared<tavro::PowerState>();
  power->damageValue = playerDistribution.DamageEnergy / 100;
  power->repairValue = playerDistribution.RepairEnergy / 100;
  power->coolingValue = playerDistribution.CoolingEnergy / 100;
  state.PowerState = power;
}

void PowerWidget::OnLoad(tavro::CampaignState& state) {
  const tavro::PowerState* power = state.PowerState.get();
  loadedDistribution = power ? EnergyDistribution{100 * power->damageValue, 100 * power->repairValue,
                                                  100 * power->coolingValue, 0}
                             : EnergyDistribution{};
}

// The loaded shares are scaled to use the whole pool; a save with no shares gets the default split.
void PowerWidget::OnLoaded() {
  playerDistribution = loadedDistribution;
  if (ModuleController* ship = ModuleController::Instance()) InvalidateEnergyDistribution(ship->FixedDistribution());
}

void PowerWidget::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  Campaign2::OnSave.UnsubscribeOwner(this);
  Campaign2::OnLoad.UnsubscribeOwner(this);
  Campaign2::OnLoaded.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

}  // namespace spacetd

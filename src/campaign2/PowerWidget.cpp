// PowerWidget: the split, its scaling to the pool, its three outputs and its save records.
#include "campaign2/PowerWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "core/SoundManager.h"
#include "platform/ui/Text.h"

namespace spacetd {

// Divides the ship's variable energy among damage, repair and cooling and sends each channel's
// resulting output to subscribers. energyDistribution holds the ship's fixed energy and the pool;
// playerDistribution holds the player's shares, with its VariableEnergy as the unassigned rest. A
// change in the ship or a loaded save goes through InvalidateEnergyDistribution, which rescales
// the split, recomputes the outputs and redraws the panel if it is shown. A slider move takes a
// shorter path through Moved and changes one share. Init needs an existing ModuleController,
// otherwise it returns without subscribing.
std::string PowerWidget::Percent(float fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(fraction * 100));
  return text;
}

std::string PowerWidget::OneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

// The slider rectangles are taken from the sliders themselves, so AnchorSlider moves the same
// objects the player drags. The subscriptions carry this as owner for OnDestroy to remove.
void PowerWidget::InitInstance() {
  instance_ = this;
  if (engine::Slider* slider = damageSlider.Get()) damageRect = engine::RectTransform::Of(slider->gameObject());
  if (engine::Slider* slider = repairSlider.Get()) repairRect = engine::RectTransform::Of(slider->gameObject());
  if (engine::Slider* slider = coolingSlider.Get()) coolingRect = engine::RectTransform::Of(slider->gameObject());
  Campaign2::OnCloseAll.Subscribe([this] {
    // Hides the panel directly instead of calling Close, so closing everything plays no button
    // click here.
    if (engine::GameObject* own = panel.Get(); own && own->activeSelf()) own->SetActive(false);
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
  // The event reports only later changes, so the current distribution is fetched once by hand.
  InvalidateEnergyDistribution(ship->FixedDistribution());
}

// The order matters: the new pool is stored before the split is scaled to it, and the outputs are
// computed from the scaled split before the texts show them.
void PowerWidget::InvalidateEnergyDistribution(const EnergyDistribution& fixed) {
  energyDistribution = fixed;
  maxPower = fixed.MaxPower();
  // A zero total means there is no split to keep, as at the start or after a pool of zero scaled
  // the shares away. The default split is then used.
  if (playerDistribution.TotalPower() == 0) ResetPlayerDistribution();
  ScalePlayerDistribution();
  InvalidateNewPowerParams();
  if (IsShown()) RefreshTexts();
}

// Each channel is filled toward a third of the ship's whole energy.
void PowerWidget::ResetPlayerDistribution() {
  const EnergyDistribution& e = energyDistribution;
  playerDistribution.Clear();
  // With fixed energy 30, 10 and 20 and a pool of 60, a third is 40 and the shares become 10, 30
  // and 20. With 80, 10 and 0 and a pool of 30 they become 0, 30 and 40, more than the pool holds,
  // so ScalePlayerDistribution has to follow.
  float third = e.TotalPower() / 3;
  playerDistribution.DamageEnergy = std::max(0.0f, third - e.DamageEnergy);
  playerDistribution.RepairEnergy = std::max(0.0f, third - e.RepairEnergy);
  playerDistribution.CoolingEnergy = std::max(0.0f, third - e.CoolingEnergy);
}

// Shares and the unassigned part always add up to the pool, in the proportions they had.
void PowerWidget::ScalePlayerDistribution() {
  float total = playerDistribution.TotalPower();
  // Nothing to scale, and the division below would be by zero.
  if (total == 0) return;
  // If the pool drops from 60 to 30, the ratio is 0.5 and shares of 30, 10 and 20 become 15, 5 and
  // 10.
  float ratio = energyDistribution.VariableEnergy / total;
  playerDistribution.DamageEnergy *= ratio;
  playerDistribution.RepairEnergy *= ratio;
  playerDistribution.CoolingEnergy *= ratio;
  playerDistribution.VariableEnergy *= ratio;
}

void PowerWidget::InvalidateNewPowerParams() {
  // A damage channel of 120 gives a factor of 1.2; at the default bases, 50 gives a repair value
  // of 1.5 or a cooling rate of 15. All three are stored before the first event, so a handler that
  // reads another output finds the new value.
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
  // A channel can grow only into the unassigned part, never into another channel's share. With
  // fixed 30, share 10 and 20 unassigned, the top is 60.
  float top = SliderMax(fixed, share);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  value = std::clamp(value, fixed, std::max(fixed, top));
  share = value - fixed;
  // The share refers into playerDistribution, so this sum already has the new value. Recomputing
  // from the pool keeps rounding errors from piling up over many moves. With a pool of 60, shares
  // of 10, 20 and 10 and the first raised to 20, the rest falls from 20 to 10.
  playerDistribution.VariableEnergy =
      std::max(0.0f, energyDistribution.VariableEnergy -
                         (playerDistribution.DamageEnergy + playerDistribution.RepairEnergy + playerDistribution.CoolingEnergy));
}

// A moved slider changes its channel at once: its output, its bar, its read-outs and every
// slider's top (what the pool has left), then its event.
void PowerWidget::OnDamage(float value) {
  // Set while the widget itself changes the sliders, so a callback raised by that isn't taken for
  // a player's move.
  if (skipEvents) return;
  Moved(playerDistribution.DamageEnergy, energyDistribution.DamageEnergy, value);
  DamageFactor = DamageChannel() / 100;
  if (engine::Image* bar = damageCurrent.Get()) bar->SetFillAmount(maxPower > 0 ? DamageChannel() / maxPower : 0);
  // Must come after Moved, since every slider's top depends on the new unassigned part.
  SetSliderMaxima();
  if (engine::Text* used = textDamageUsed.Get()) used->text = Percent(DamageFactor);
  if (engine::Text* shown = textDamageValue.Get()) shown->text = Percent(DamageFactor);
  OnDamageChange.Invoke(DamageFactor);
}

void PowerWidget::OnRepair(float value) {
  if (skipEvents) return;
  Moved(playerDistribution.RepairEnergy, energyDistribution.RepairEnergy, value);
  RepairValue = baseRepair * RepairChannel() / 100;
  if (engine::Image* bar = repairCurrent.Get()) bar->SetFillAmount(maxPower > 0 ? RepairChannel() / maxPower : 0);
  SetSliderMaxima();
  if (engine::Text* used = textRepairUsed.Get()) used->text = Percent(RepairChannel() / 100);
  // The two repair read-outs differ: a channel of 50 shows "50 %" as used and, with a base of 3,
  // "1.5" as the value.
  if (engine::Text* shown = textRepairValue.Get()) shown->text = OneDecimal(RepairValue);
  OnRepairChange.Invoke(RepairValue);
}

void PowerWidget::OnCooling(float value) {
  if (skipEvents) return;
  Moved(playerDistribution.CoolingEnergy, energyDistribution.CoolingEnergy, value);
  CoolingRate = baseCooling * CoolingChannel() / 100;
  if (engine::Image* bar = coolingCurrent.Get()) bar->SetFillAmount(maxPower > 0 ? CoolingChannel() / maxPower : 0);
  SetSliderMaxima();
  if (engine::Text* used = textCoolingUsed.Get()) used->text = Percent(CoolingChannel() / 100);
  // Both cooling read-outs show the channel's percentage; the rate itself goes out only through
  // CoolingRate and the event.
  if (engine::Text* shown = textCoolingValue.Get()) shown->text = Percent(CoolingChannel() / 100);
  OnCoolingChange.Invoke(CoolingRate);
}

// [SECTION] Showing

bool PowerWidget::IsShown() const {
  engine::GameObject* own = panel.Get();
  // Tests the panel's own active flag, and a missing panel counts as hidden.
  return own && own->activeSelf();
}

void PowerWidget::Open() {
  if (engine::GameObject* own = panel.Get()) own->SetActive(true);
  // Changes that arrive while the panel is hidden skip the redraw, so opening has to catch up.
  RefreshTexts();
}

void PowerWidget::Close() {
  if (SoundManager* sounds = SoundManager::GetInstance()) sounds->PlayButtonClick();
  if (engine::GameObject* own = panel.Get()) own->SetActive(false);
}

void PowerWidget::RefreshTexts() {
  if (engine::Text* total = textPowerValue.Get()) total->text = Percent(energyDistribution.TotalPower() / 100);
  InvalidateIndicators();
  InvalidateSliders();
}

// The sliders stand on a common vertical scale: 0 at the bottom, the longest a channel can
// become at the top.
void PowerWidget::AnchorSlider(engine::RectTransform* rect, float min, float max) const {
  if (!rect) return;
  // With a maxPower of 200, a range of 50 to 120 is anchored from 0.25 to 0.6 of the height. A
  // maxPower of zero collapses the range to the bottom.
  float low = maxPower > 0 ? min / maxPower : 0, high = maxPower > 0 ? max / maxPower : 0;
  rect->SetAnchors({0, low}, {1, high});
  // Zero offsets make the rectangle fill its anchors exactly.
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

std::array<PowerWidget::Channel, 3> PowerWidget::Channels() const {
  const EnergyDistribution& e = energyDistribution;
  const EnergyDistribution& p = playerDistribution;
  // The numbers are copied, so the array has to be fetched again after the split changes.
  return {Channel{damageSlider.Get(), damageRect.Get(), e.DamageEnergy, p.DamageEnergy},
          Channel{repairSlider.Get(), repairRect.Get(), e.RepairEnergy, p.RepairEnergy},
          Channel{coolingSlider.Get(), coolingRect.Get(), e.CoolingEnergy, p.CoolingEnergy}};
}

void PowerWidget::InvalidateSliders() {
  skipEvents = true;
  for (const Channel& c : Channels()) {
    float min = c.fixed, max = SliderMax(c.fixed, c.share);
    if (engine::Slider* slider = c.slider) {
      slider->SetMaxValue(max);
      slider->SetMinValue(min);
      // The value is set after the limits, so it is measured against the new range, and without
      // notifying, so no move is reported.
      slider->SetValueWithoutNotify(c.fixed + c.share);
    }
    AnchorSlider(c.rect, min, max);
  }
  // These texts read the stored outputs, which must therefore be up to date before the sliders are
  // refreshed.
  if (engine::Text* used = textDamageUsed.Get()) used->text = Percent(DamageFactor);
  if (engine::Text* shown = textDamageValue.Get()) shown->text = Percent(DamageFactor);
  if (engine::Text* used = textRepairUsed.Get()) used->text = Percent(RepairChannel() / 100);
  if (engine::Text* shown = textRepairValue.Get()) shown->text = OneDecimal(RepairValue);
  if (engine::Text* used = textCoolingUsed.Get()) used->text = Percent(CoolingChannel() / 100);
  if (engine::Text* shown = textCoolingValue.Get()) shown->text = Percent(CoolingChannel() / 100);
  skipEvents = false;
}

// After a move, what the pool has left changes every slider's top, not its value.
void PowerWidget::SetSliderMaxima() {
  skipEvents = true;
  for (const Channel& c : Channels()) {
    // When a move takes 10 from the unassigned part, the other two tops fall by 10, while the
    // moved slider's top stays, as its share grew by the same 10.
    float max = SliderMax(c.fixed, c.share);
    if (engine::Slider* slider = c.slider) slider->SetMaxValue(max);
    AnchorSlider(c.rect, c.fixed, max);
  }
  skipEvents = false;
  InvalidateIndicators();
}

void PowerWidget::InvalidateIndicators() {
  const EnergyDistribution& e = energyDistribution;
  const EnergyDistribution& p = playerDistribution;
  auto fill = [this](const engine::Ref<engine::Image>& bar, float value) {
    // Without any power the bars are emptied instead of dividing by zero.
    if (engine::Image* image = bar.Get()) image->SetFillAmount(maxPower > 0 ? value / maxPower : 0);
  };
  fill(damageFixed, e.DamageEnergy);
  fill(repairFixed, e.RepairEnergy);
  fill(coolingFixed, e.CoolingEnergy);
  fill(damageMax, SliderMax(e.DamageEnergy, p.DamageEnergy));
  fill(repairMax, SliderMax(e.RepairEnergy, p.RepairEnergy));
  fill(coolingMax, SliderMax(e.CoolingEnergy, p.CoolingEnergy));
  fill(damageCurrent, DamageChannel());
  fill(repairCurrent, RepairChannel());
  fill(coolingCurrent, CoolingChannel());
}

// [SECTION] Saves

void PowerWidget::OnSave(tavro::CampaignState& state) {
  auto power = std::make_shared<tavro::PowerState>();
  // Only the three shares are saved, not the unassigned rest. Shares of 10, 20 and 10 from a pool
  // of 60 are stored as 0.1, 0.2 and 0.1, and after loading are scaled to 15, 30 and 15. OnLoad
  // multiplies by the same 100, so the two must change together.
  power->damageValue = playerDistribution.DamageEnergy / 100;
  power->repairValue = playerDistribution.RepairEnergy / 100;
  power->coolingValue = playerDistribution.CoolingEnergy / 100;
  state.PowerState = power;
}

void PowerWidget::OnLoad(tavro::CampaignState& state) {
  const tavro::PowerState* power = state.PowerState.get();
  // The shares are only set aside here; the current split and the outputs stay as they are until
  // OnLoaded. A state without a power record gives an empty distribution.
  loadedDistribution = power ? EnergyDistribution{100 * power->damageValue, 100 * power->repairValue,
                                                  100 * power->coolingValue, 0}
                             : EnergyDistribution{};
}

// The loaded shares are scaled to use the whole pool; a save with no shares gets the default split.
void PowerWidget::OnLoaded() {
  playerDistribution = loadedDistribution;
  // Without a ship the loaded shares stay in playerDistribution, unscaled, until a distribution
  // arrives.
  if (ModuleController* ship = ModuleController::Instance()) InvalidateEnergyDistribution(ship->FixedDistribution());
}

void PowerWidget::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  Campaign2::OnSave.UnsubscribeOwner(this);
  Campaign2::OnLoad.UnsubscribeOwner(this);
  Campaign2::OnLoaded.UnsubscribeOwner(this);
  // Cleared only if it still points here, so destroying a replaced widget doesn't drop its
  // successor.
  if (instance_.Get() == this) instance_ = nullptr;
}

}  // namespace spacetd

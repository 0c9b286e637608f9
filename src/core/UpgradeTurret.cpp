// UpgradeTurret.
#include "core/UpgradeTurret.h"

#include <algorithm>

#include "core/BattleHub.h"
#include "core/BotPurse.h"
#include "core/Economy.h"
#include "core/MatchHub.h"
#include "core/OptionalColor.h"
#include "core/PlayerEconomy.h"
#include "core/ScriptableMaterialSkin.h"
#include "core/SkinsManager.h"
#include "core/TurretLibrary.h"
#include "core/TurretSkin.h"
#include "core/TurretState.h"
#include "core/TurretState2.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"

namespace spacetd {

// Keeps a turret's upgrade attributes and carries their values to the components that use them. A
// purchase or a network message raises a level, then Apply hands the new value to ZWeapon or
// ZTurretSystem; until that call the weapon keeps its old figure. Init finds those components
// once, and the accessors call it first. The ids 0 to 9 run in this array's order, which must
// match the switch in Apply, UpgradeCost::Factors and TurretState::Levels. Skins go through the
// model's TurretSkin, and TurretState holds levels and skin together for saving and loading.
UpgradeAttr* UpgradeTurret::Attribute(int upgradeId) {
  UpgradeAttr* all[kAttributeCount] = {&accuracy, &damage,       &DPS,         &ammoSpeed,   &ammoTurningSpeed,
                                       &rotateSpeed, &fireRate, &heatCapacity, &heatPerShot, &heatPerSecond};
  return upgradeId >= 0 && upgradeId < kAttributeCount ? all[upgradeId] : nullptr;
}

ZTurretSystem* UpgradeTurret::TurretSystem() {
  Init();
  return turretSystem_.Get();
}

ZWeapon* UpgradeTurret::Weapon() {
  Init();
  return weapon_.Get();
}

// Runs once: finds the components, counts the muzzles and sums the top levels of the enabled
// attributes. A later change to isEnabled or maxLevel does not reach these cached figures.
void UpgradeTurret::Init() {
  if (initiated_) return;
  initiated_ = true;
  turretSystem_ = GetComponent<ZTurretSystem>();
  weapon_ = GetComponent<ZWeapon>();
  if (ZWeapon* gun = weapon_.Get()) barrelsAmount_ = static_cast<float>(gun->bulletSpawns.size());
  listUpgrades_.clear();
  maxUpgradesCount_ = 0;
  for (int id = 0; id < kAttributeCount; ++id) {
    UpgradeAttr* attribute = Attribute(id);
    if (!attribute->isEnabled) continue;
    listUpgrades_.push_back(id);
    maxUpgradesCount_ += attribute->maxLevel;
  }
}

void UpgradeTurret::InitPrefab(const UpgradeCost& creditTable, const UpgradeCost& crystalTable) {
  // Clears the flag so that components and attributes set up since an earlier Init are counted.
  initiated_ = false;
  Init();
  InitUpgradeCost(creditTable, crystalTable);
}

void UpgradeTurret::InitUpgradeCost(const UpgradeCost& creditTable, const UpgradeCost& crystalTable) {
  for (int id = 0; id < kAttributeCount; ++id) {
    auto [b, i] = creditTable.Factors(id);
    auto [b2, i2] = crystalTable.Factors(id);
    Attribute(id)->SetUpgradeCosts(credits, crystals, creditsMultiplier, crystalsMultiplier, crystalsAfterLvl, b, i, b2,
                                   i2);
  }
}

// [SECTION] Buying

bool UpgradeTurret::CanBuy() const { return Economy::CanPay(credits, crystals); }

bool UpgradeTurret::PayPrice() const { return Economy::Pay(credits, crystals); }

// On the buying path this is the check of the level ceiling and of isEnabled, as DoUpgrade tests
// just the balance.
bool UpgradeTurret::CanDoUpgrade(const UpgradeAttr& attribute) const {
  return PlayerEconomy::Credits >= attribute.UpgradeCost() &&
         PlayerEconomy::Crystals >= attribute.UpgradeCrystals() && attribute.level < attribute.maxLevel &&
         attribute.isEnabled;
}

bool UpgradeTurret::CanBotUpgrade(const BotPurse& bot, const UpgradeAttr& attribute) const {
  return bot.Credits >= attribute.UpgradeCost() && bot.Crystals >= attribute.UpgradeCrystals() &&
         attribute.level < attribute.maxLevel && attribute.isEnabled;
}

// Checks, pays, then applies. With fakeUpgrade the price is paid but the level stays, so Apply
// repeats the current value and the raise is left to ApplyNet.
bool UpgradeTurret::Upgrade(int upgradeId, bool fakeUpgrade) {
  UpgradeAttr* attribute = Attribute(upgradeId);
  if (!attribute || !CanDoUpgrade(*attribute)) return false;
  if (!attribute->DoUpgrade(fakeUpgrade)) return false;
  Apply(upgradeId);
  return true;
}

// Takes no payment and tests no balance. IncLevel stops at maxLevel, so an extra message at the
// top just applies the same value again.
void UpgradeTurret::ApplyNet(uint8_t upgradeId) {
  UpgradeAttr* attribute = Attribute(upgradeId);
  if (!attribute) return;
  attribute->IncLevel();
  Apply(upgradeId);
}

// [SECTION] Progress and refunds

float UpgradeTurret::UpgradesComplete() {
  Init();
  // The casts keep the fraction: 15 levels of 60 give 0.25. A turret with no upgrades gives 0
  // instead of dividing by zero.
  upgradesComplete_ = maxUpgradesCount_ > 0 ? static_cast<float>(TotalUpgrades()) / static_cast<float>(maxUpgradesCount_) : 0;
  return upgradesComplete_;
}

int UpgradeTurret::TotalUpgrades() const {
  int sum = 0;
  for (int id = 0; id < kAttributeCount; ++id)
    if (Attribute(id)->isEnabled) sum += Attribute(id)->level;
  return sum;
}

// Adds half the price and half of what each attribute's levels cost, each truncated on its own.
// With base cost 100 and step 10, level 3 cost 110 + 120 + 130 = 360 and adds 180.
int UpgradeTurret::RefundCredits() const {
  int sum = credits / 2;
  for (int id = 0; id < kAttributeCount; ++id) sum += Attribute(id)->RefundCredits();
  return sum;
}

// Levels bought before crystals are charged add nothing. At level 7 with the first 5 free, base 10
// and step 2, the two paid levels cost 10 + 12 = 22 and add 11.
int UpgradeTurret::RefundCrystals() const {
  int sum = crystals / 2;
  for (int id = 0; id < kAttributeCount; ++id) sum += Attribute(id)->RefundCrystals();
  return sum;
}

TurretRefund UpgradeTurret::RefundFor(const TurretState& record) const {
  std::array<int, TurretState::kLevelCount> levels = record.Levels();
  TurretRefund refund{credits / 2, crystals / 2};
  for (int id = 0; id < kAttributeCount; ++id) {
    // Works on a copy, so valuing a saved record does not change this turret's own levels.
    UpgradeAttr copy = *Attribute(id);
    // std::clamp needs a lower bound no greater than the upper one, so a negative maxLevel is
    // raised to 0.
    copy.level = std::clamp(levels[static_cast<size_t>(id)], 0, std::max(copy.maxLevel, 0));
    refund.credits += copy.RefundCredits();
    refund.crystals += copy.RefundCrystals();
  }
  return refund;
}

// [SECTION] Figures

float UpgradeTurret::GetTurretDPS() const {
  if (DPS.isEnabled) return barrelsAmount_ * DPS.CurrentValue();
  // The fire rate already covers the whole turret, since ApplyFireRate spreads it over the
  // muzzles: 10 damage at 4 shots per second is 40.
  return damage.CurrentValue() * fireRate.CurrentValue();
}

float UpgradeTurret::GetTurretMaxDPS() const {
  if (DPS.isEnabled) return barrelsAmount_ * DPS.maxValue;
  return damage.maxValue * fireRate.maxValue;
}

float UpgradeTurret::GetTurretHeat() const {
  if (DPS.isEnabled) return barrelsAmount_ * heatPerSecond.CurrentValue();
  return barrelsAmount_ * heatPerShot.CurrentValue() * fireRate.CurrentValue();
}

float UpgradeTurret::GetTurretMaxHeat() const {
  if (DPS.isEnabled) return barrelsAmount_ * heatPerSecond.maxValue;
  return barrelsAmount_ * heatPerShot.maxValue * fireRate.maxValue;
}

std::string UpgradeTurret::LocalizationName() const {
  const std::string& text = localization.GetText();
  if (!text.empty()) return text;
  if (!localization.english.empty()) return localization.english;
  return gameObject()->name;
}

void UpgradeTurret::ApplyAccuracy() {
  if (!accuracy.isEnabled) return;
  Init();
  // The weapon gets a figure that falls as accuracy rises: 95 gives 0.5 and 100 gives 0.
  if (ZWeapon* gun = Weapon()) gun->ApplyAccuracy((100 - accuracy.CurrentValue()) / 10);
}

void UpgradeTurret::ApplyDamage() {
  if (!damage.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyDamage(damage.CurrentValue());
}

void UpgradeTurret::ApplyDPS() {
  if (!DPS.isEnabled) return;
  Init();
  // Uses the same setter as ApplyDamage, so with both attributes enabled the one applied last
  // stays.
  if (ZWeapon* gun = Weapon()) gun->ApplyDamage(DPS.CurrentValue());
}

void UpgradeTurret::ApplyAmmoSpeed() {
  if (!ammoSpeed.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplySpeed(ammoSpeed.CurrentValue());
  if (BattleHub::currentTurret.Get() == this || MatchHub::SelectedTurret.Get() == this)
    BattleHub::UpdateAmmoSpeed(ammoSpeed.CurrentValue());
}

void UpgradeTurret::ApplyAmmoTurningSpeed() {
  if (!ammoTurningSpeed.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyTurningSpeed(ammoTurningSpeed.CurrentValue());
}

void UpgradeTurret::ApplyRotateSpeed() {
  if (!rotateSpeed.isEnabled) return;
  Init();
  if (ZTurretSystem* tracking = TurretSystem()) tracking->ApplyRotateSpeed(rotateSpeed.CurrentValue());
}

// The attribute is shots per second; the weapon takes seconds per cycle through its muzzles.
// A rate of 0 or less would make that cycle infinite and is left unapplied.
void UpgradeTurret::ApplyFireRate() {
  if (!fireRate.isEnabled) return;
  Init();
  float shotsPerSecond = fireRate.CurrentValue();
  if (shotsPerSecond <= 0) return;
  // With 2 muzzles and 4 shots per second the cycle is 2 / 4 = 0.5 seconds.
  if (ZWeapon* gun = Weapon()) gun->ApplyFireRate(static_cast<float>(BarrelsAmount()) / shotsPerSecond);
}

void UpgradeTurret::ApplyHeatCapacity() {
  if (!heatCapacity.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatCapacity(heatCapacity.CurrentValue());
}

void UpgradeTurret::ApplyHeatPerShot() {
  if (!heatPerShot.isEnabled) return;
  Init();
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatPerShot(heatPerShot.CurrentValue());
}

void UpgradeTurret::ApplyHeatPerSecond() {
  if (!heatPerSecond.isEnabled) return;
  Init();
  // Sets the same weapon figure as ApplyHeatPerShot. In ApplyAll this call comes later, so it wins
  // when both attributes are enabled.
  if (ZWeapon* gun = Weapon()) gun->ApplyHeatPerShot(heatPerSecond.CurrentValue());
}

// Each call skips its attribute when disabled, so the weapon and tracking keep the value they had
// for it.
void UpgradeTurret::ApplyAll() {
  ApplyAccuracy();
  ApplyDamage();
  ApplyDPS();
  ApplyAmmoSpeed();
  ApplyAmmoTurningSpeed();
  ApplyRotateSpeed();
  ApplyFireRate();
  ApplyHeatCapacity();
  ApplyHeatPerShot();
  ApplyHeatPerSecond();
}

void UpgradeTurret::Apply(int upgradeId) {
  switch (upgradeId) {
    case 0: ApplyAccuracy(); break;
    case 1: ApplyDamage(); break;
    case 2: ApplyDPS(); break;
    case 3: ApplyAmmoSpeed(); break;
    case 4: ApplyAmmoTurningSpeed(); break;
    case 5: ApplyRotateSpeed(); break;
    case 6: ApplyFireRate(); break;
    case 7: ApplyHeatCapacity(); break;
    case 8: ApplyHeatPerShot(); break;
    case 9: ApplyHeatPerSecond(); break;
    default: break;
  }
}

void UpgradeTurret::EnableTurret(bool enable) {
  Init();
  if (ZTurretSystem* tracking = TurretSystem()) tracking->SetEnabled(enable);
  // Firing is switched off on enabling as well, so the turret does not carry on with an earlier
  // order to shoot.
  if (ZWeapon* gun = Weapon()) gun->Shoot(false);
}

// [SECTION] Skins

TurretSkin* UpgradeTurret::GetTurretSkin() {
  // Searches again as long as no component is held, so one added after the first call is still
  // found.
  if (!skinLooked_ || !turretSkin_) {
    skinLooked_ = true;
    turretSkin_ = GetComponentInChildren<TurretSkin>(true);
  }
  return turretSkin_.Get();
}

void UpgradeTurret::ApplySkin(ScriptableBasicSkin* skin, bool doChecks) {
  ApplySkin(skin, false, engine::Color{0, 0, 0, 1}, doChecks);
}

void UpgradeTurret::ApplySkin(ScriptableBasicSkin* skin, bool useColor, const engine::Color& color, bool doChecks) {
  if (TurretSkin* look = GetTurretSkin()) look->ActivateSkin(skin, doChecks, useColor, color);
}

void UpgradeTurret::ApplyColor(const engine::Color& color) {
  if (TurretSkin* look = GetTurretSkin()) look->ApplyColor(color);
}

void UpgradeTurret::ApplySkinEmission(const engine::Color& color) {
  if (TurretSkin* look = GetTurretSkin()) look->ApplyEmission(color);
}

void UpgradeTurret::LoadBotSkin(uint8_t skinId, uint8_t colorId, uint8_t emissionId) {
  if (skinId == 0) return;
  SkinsManager* catalogue = SkinsManager::GetInstance();
  ScriptableBasicSkin* skin = catalogue ? catalogue->GetSkinByIndex(skinId) : nullptr;
  if (!skin || !GetTurretSkin()) return;
  // Colour ids start at 1, so id 3 takes defaultColors[2] and needs at least three entries. With
  // id 0 or one past the end the skin goes on uncoloured.
  bool useColor = colorId != 0 && catalogue->defaultColors.size() >= colorId;
  engine::Color color = useColor ? catalogue->defaultColors[colorId - 1u] : engine::Color{0, 0, 0, 1};
  ApplySkin(skin, useColor, color, false);
  // The glow is set after ApplySkin, because ActivateSkin overwrites EmissionColor with the skin's
  // own.
  if (emissionId != 0 && skin->canSelectEmission && catalogue->optionalEmission.size() >= emissionId)
    ApplySkinEmission(catalogue->optionalEmission[emissionId - 1u].color);
  else
    ApplySkinEmission(skin->GetEmissionColor());
}

// [SECTION] Saved records

void UpgradeTurret::SaveMaxToState(TurretState& state) const {
  state.turretName = gameObject()->name;
  std::array<int, TurretState::kLevelCount> levels{};
  for (int id = 0; id < kAttributeCount; ++id) levels[static_cast<size_t>(id)] = Attribute(id)->maxLevel;
  state.SetLevels(levels);
}

void UpgradeTurret::SaveDataToState(TurretState& state) const {
  state.turretName = gameObject()->name;
  std::array<int, TurretState::kLevelCount> levels{};
  for (int id = 0; id < kAttributeCount; ++id) levels[static_cast<size_t>(id)] = Attribute(id)->level;
  state.SetLevels(levels);
  // A record written again (the inventory's entry of a mounted turret) must not keep a skin the
  // turret no longer wears.
  state.skinName = std::nullopt;
  state.useColor = false;
  state.skinColor = nullptr;
  state.emissionColor = nullptr;
  // GetTurretSkin stores what it finds and so is not const; the cast lets this const method use
  // it.
  TurretSkin* look = const_cast<UpgradeTurret*>(this)->GetTurretSkin();
  if (!look || !look->SelectedSkin) return;
  state.skinName = look->SelectedSkin->name;
  state.useColor = look->UseColor;
  // The colour is saved even with UseColor off; LoadDataFromState looks at the flag before using
  // it.
  state.skinColor = SerializableColor::FromColor(look->SkinColor);
  state.emissionColor = SerializableColor::FromColor(look->EmissionColor);
}

// Restores the levels first, so they apply even when the record names no skin, or one that is
// unknown or fails the availability check. In those cases the look stays as it was.
void UpgradeTurret::LoadDataFromState(const TurretState& state, bool skipCheck) {
  std::array<int, TurretState::kLevelCount> levels = state.Levels();
  // A record's level outside 0..top (an edited save) is brought within it.
  for (int id = 0; id < kAttributeCount; ++id) {
    UpgradeAttr* attribute = Attribute(id);
    attribute->level = std::clamp(levels[static_cast<size_t>(id)], 0, std::max(attribute->maxLevel, 0));
  }
  ApplyAll();
  if (!state.skinName) return;
  TurretSkin* look = GetTurretSkin();
  SkinsManager* catalogue = SkinsManager::GetInstance();
  ScriptableBasicSkin* skin = catalogue ? catalogue->GetSkinByName(*state.skinName) : nullptr;
  if (!look || !skin) return;
  if (!skipCheck && !skin->IsAvailable()) return;
  // A colour needs the flag, a colour record (FromByteArray gives none for black) and, unless
  // checks are skipped, availability. Otherwise the skin still goes on, without a colour.
  bool useColor = state.useColor && state.skinColor &&
                  (skipCheck || catalogue->IsColorAvailable(state.skinColor->GetColor()));
  engine::Color color = useColor ? state.skinColor->GetColor() : engine::Color{0, 0, 0, 1};
  ApplySkin(skin, useColor, color, !skipCheck);
  if (state.emissionColor && skin->canSelectEmission &&
      (skipCheck || catalogue->IsEmissionAvailable(state.emissionColor->GetColor())))
    ApplySkinEmission(state.emissionColor->GetColor());
  else
    ApplySkinEmission(skin->GetEmissionColor());
}

void UpgradeTurret::LoadDataFromState2(const TurretState2& state) {
  // The bot's target priorities belong to the second campaign's turret bots, which this game
  // does not have yet; the turret record is loaded with the availability checks.
  LoadDataFromState(state, false);
}

}  // namespace spacetd

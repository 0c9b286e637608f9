// Station.
#include "core/Station.h"

#include "core/BattleHub.h"
#include "core/BotPurse.h"
#include "core/HudLink.h"
#include "core/MatchHub.h"
#include "core/PlayerEconomy.h"
#include "core/PlayerState.h"
#include "core/StationSetup.h"
#include "platform/math/Random.h"

namespace spacetd {

StationDestroyedHandler Station::OnDestroyed;

// [SECTION] Life cycle

void Station::OnEnable() {
  ApplyUpgrades();
  ZHealth::OnEnable();
  died_ = false;
  spawners_.clear();
  if (repair.isEnabled && !isImmortal) StartRegeneration();
  healthSubscription_ = OnHealthChanged.Subscribe([this](ZHealth*, float) { HealthChanged(); });
}

void Station::OnDisable() {
  OnHealthChanged.Unsubscribe(healthSubscription_);
  healthSubscription_ = 0;
}

// [SECTION] Upgrades

bool Station::CanDoUpgrade(const UpgradeAttr& attribute) {
  return PlayerEconomy::Credits >= attribute.UpgradeCost() && PlayerEconomy::Crystals >= attribute.UpgradeCrystals() &&
         attribute.level < attribute.maxLevel && attribute.isEnabled;
}

bool Station::CanBotUpgrade(const BotPurse& bot, const UpgradeAttr& attribute) {
  return bot.Credits >= attribute.UpgradeCost() && bot.Crystals >= attribute.UpgradeCrystals() &&
         attribute.level < attribute.maxLevel && attribute.isEnabled;
}

bool Station::UpgradeHull(bool fakeUpgrade) {
  if (!CanDoUpgrade(hull)) return false;
  if (!hull.DoUpgrade(fakeUpgrade)) return false;
  ApplyHull();
  return true;
}

bool Station::UpgradeRepair(bool fakeUpgrade) {
  if (!CanDoUpgrade(repair)) return false;
  if (!repair.DoUpgrade(fakeUpgrade)) return false;
  ApplyRepair();
  return true;
}

void Station::ApplyNet(uint8_t upgradeId) {
  if (upgradeId == kRepairUpgradeId) {
    repair.IncLevel();
    ApplyRepair();
  } else if (upgradeId == kHullUpgradeId) {
    hull.IncLevel();
    ApplyHull();
  }
}

// A station without a hull table keeps the maximum health it was given: a disabled attribute
// would otherwise make it a station of no health at all.
void Station::ApplyUpgrades() {
  Hull = hull.isEnabled ? hull.CurrentValue() : maxHealth;
  Repair = repair.CurrentValue();
  maxHealth = Hull;
}

void Station::ApplyHull() {
  if (!hull.isEnabled) return;
  float oldMaximum = maxHealth;
  float next = hull.CurrentValue();
  float gain = next - Hull;
  Hull = next;
  maxHealth = next;
  if (gain <= 0) return;
  bool wasFull = CurrentHealth() >= oldMaximum;
  SetHealth(wasFull ? next : CurrentHealth() + gain);
}

void Station::ApplyRepair() {
  if (!repair.isEnabled) return;
  Repair = repair.CurrentValue();
  StopRegeneration();
  StartRegeneration();
}

// Survival sets its base rate after the station is already up, so the new rate is applied then.
void Station::InitMinRegen(float value) {
  repair.maxValue += value - repair.minValue;
  repair.minValue = value;
  if (isActiveAndEnabled()) ApplyRepair();
}

// [SECTION] Saves

void Station::SaveDataToState(PlayerState& state) const {
  state.lvlStationHull = hull.level;
  state.lvlStationRegen = repair.level;
}

// A loaded game starts with the loaded upgrades in force and the station at full health.
void Station::LoadDataFromState(const PlayerState& state) {
  hull.level = state.lvlStationHull;
  repair.level = state.lvlStationRegen;
  if (!isActiveAndEnabled()) return;
  ApplyUpgrades();
  SetHealth(maxHealth);
}

void Station::ResetUpgrades() {
  hull.level = 0;
  repair.level = 0;
}

// [SECTION] Regeneration

void Station::StartRegeneration() {
  // A rate of zero would wait forever between points.
  if (!(Repair > 0) || !gameObject()->activeInHierarchy()) return;
  regeneration_ = StartRoutine(Regeneration());
}

void Station::StopRegeneration() { StopRoutine(regeneration_); }

engine::Routine Station::Regeneration() {
  float interval = 1.0f / Repair;
  while (CurrentHealth() < maxHealth && !died_) {
    co_await engine::Wait::Seconds(interval);
    SetHealth(CurrentHealth() + 1);
  }
}

void Station::HealthChanged() {
  if (CurrentHealth() <= 0 && !died_) {
    StopRegeneration();
    died_ = true;
    spawners_.clear();
    if (StationSetup* setup = CurrentSetup()) spawners_ = setup->explosionCubes;
    if (MatchHub::Instance()) OnDestroyed.Invoke(this);
    HudLink::ShowDefeatWindow();
    return;
  }
  if (!IsRegenerating() && repair.isEnabled && !died_) StartRegeneration();
}

// The scene hub's station model outside a match, the match's in one; a station that stands in a
// scene without either takes its own.
StationSetup* Station::CurrentSetup() const {
  StationSetup* setup = nullptr;
  if (MatchHub* match = MatchHub::Instance())
    setup = match->stationSetup.Get();
  else if (BattleHub* hub = BattleHub::FindHub())
    setup = hub->stationSetup.Get();
  return setup ? setup : GetComponentInChildren<StationSetup>(true);
}

// [SECTION] Death explosions

engine::Vector3 Station::RandomPoint() {
  if (spawners_.empty()) return engine::Vector3(0, 0, 0);
  index_ = engine::Random::Range(0, static_cast<int>(spawners_.size()));
  engine::Transform* box = spawners_[static_cast<size_t>(index_)].Get();
  if (!box) return engine::Vector3(0, 0, 0);
  float r1 = engine::Random::Value();
  float r2 = engine::Random::Value();
  float r3 = engine::Random::Value();
  engine::Vector3 scale = box->localScale();
  engine::Vector3 offset((r1 - 0.5f) * scale.x, (r2 - 0.5f) * scale.y, (r3 - 0.5f) * scale.z);
  pos_ = box->position() + box->rotation() * offset;
  return pos_;
}

void Station::FixedUpdate() {
  if (!died_) return;
  if (smallExplosion != ESmallExplosion::none && timerSmall_.IsFinished()) {
    ZBoozinga::ActivateSmall(smallExplosion, RandomPoint(), smallSettings.minSize, smallSettings.maxSize);
    timerSmall_.Activate(engine::Random::Range(smallSettings.minDelay, smallSettings.maxDelay));
  }
  if (bigExplosion != EBigExplosion::none && timerBig_.IsFinished()) {
    ZBoozinga::ActivateBig(bigExplosion, RandomPoint(), bigSettings.minSize, bigSettings.maxSize);
    timerBig_.Activate(engine::Random::Range(bigSettings.minDelay, bigSettings.maxDelay));
  }
}

}  // namespace spacetd

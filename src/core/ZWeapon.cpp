// ZWeapon.
#include "core/ZWeapon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BattleHub.h"
#include "core/HudLink.h"
#include "core/MatchHub.h"
#include "core/PlayerBase.h"
#include "core/PlayerEconomy.h"
#include "core/PlayerStats.h"
#include "core/UpgradeTurret.h"
#include "core/ZHealth.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {
const char* const kHeatPower = "_HeatPower";

// The integer percent of heat, 0..100 for heat within the capacity.
uint8_t HeatPercent(float heat, float capacity) {
  float percent = std::trunc(heat / capacity * 100.0f);
  // The negated test also catches NaN, which 0 heat over 0 capacity gives and which must not reach
  // the integer cast.
  if (!(percent > 0)) return 0;
  // The cap of 127 fits in seven bits, so AuroraData can use bit 7 for its overheated flag.
  return static_cast<uint8_t>(std::min(percent, 127.0f));
}

bool IsHubsSelectedWeapon(const ZWeapon* weapon) {
  UpgradeTurret* current = BattleHub::currentTurret.Get();
  return current && current->Weapon() == weapon;
}
}  // namespace

// [SECTION] Life cycle

void ZWeapon::Init() {
  auto* health = GetComponentInParent<ZHealth>(true);
  owner_ = health ? health->gameObject() : gameObject()->root();
  listRecoil_.clear();
  if (recoilDist > 0) {
    for (const auto& muzzle : bulletSpawns) {
      RecoilData data;
      if (muzzle) data.barrel = muzzle->parent();
      if (data.barrel) {
        // The present pose is taken as the rest pose that recoil is measured from, so Init must
        // run while the barrel is at rest.
        data.v = data.barrel->localPosition();
        data.z = data.v.z;
      }
      // A muzzle without a barrel still gets an entry, so an index into bulletSpawns is also valid
      // here for StartRecoil.
      listRecoil_.push_back(data);
    }
  }
  canShot_ = false;
}

void ZWeapon::Start() {
  Init();
  fromPlayer_ = true;
}

void ZWeapon::OnEnable() {
  canShot_ = false;
  if (!enableHeat) return;
  UpdateHeatValue(0);
  heatPenaltyActive_ = false;
  // The first smoothed factor is kept: it decays through cooling.
  HeatFactor2 = 0;
}

void ZWeapon::FixedUpdate() {
  if (recoilDist > 0 && !listRecoil_.empty()) ReturnRecoil();
}

// [SECTION] Shots and hits

void ZWeapon::PlayerShooted(int barrelIndex, float fireRate) {
  ++PlayerEconomy::AmmoShots;
  if (playerStats) ++playerStats->shots;
  OnWeaponShooted.Invoke(this, WeaponShootedArgs{barrelIndex, fireRate});
}

void ZWeapon::PlayerHitted(bool killed) {
  ++PlayerEconomy::AmmoHits;
  if (!playerStats) return;
  ++playerStats->ammoHits;
  if (killed) ++playerStats->kills;
}

void ZWeapon::StartRecoil(int i) {
  if (recoilDist <= 0 || i < 0 || i >= static_cast<int>(listRecoil_.size())) return;
  listRecoil_[static_cast<size_t>(i)].time = recoilTime;
}

void ZWeapon::ReturnRecoil() {
  for (RecoilData& data : listRecoil_) {
    if (data.time <= 0) continue;
    // The offset shrinks linearly with the time left: with recoilDist 0.2 and recoilTime 0.5, the
    // barrel sits 0.2 back at time 0.5 and 0.1 back at 0.25. A recoilTime of 0 leaves time at 0,
    // so the entry is skipped before this division.
    data.v.z = data.z - recoilDist * data.time / recoilTime;
    if (engine::Transform* barrel = data.barrel.Get()) barrel->SetLocalPosition(data.v);
    data.time -= engine::Time::fixedDeltaTime();
  }
}

// [SECTION] Heat

void ZWeapon::WriteHeatGlow() {
  for (const auto& renderer : listHeats)
    if (engine::Renderer* r = renderer.Get()) r->material()->SetFloat(kHeatPower, shaderHeat);
}

void ZWeapon::UpdateHeatValue(float value) {
  heatValue_ = value;
  if (IsHubsSelectedWeapon(this)) HudLink::UpdateHeatUI(HeatFactor, HeatFactor2);
  if (heatEffect && !listHeats.empty()) {
    float f = heatValue_ / heatCapacity;
    // Squaring keeps the glow faint until the weapon is nearly hot: half heat gives 0.25. The cap
    // matters because AddShotHeat passes the sum here before limiting it to the capacity.
    shaderHeat = std::min(f * f, 1.0f);
    WriteHeatGlow();
  }
}

bool ZWeapon::AddShotHeat(float amount) {
  UpdateHeatValue(heatValue_ + amount);
  // Reaching the capacity exactly is still allowed. With capacity 100, heat 98 plus 5 gives 103,
  // which is cut to 100 and starts the penalty.
  if (heatValue_ > heatCapacity) {
    UpdateHeatValue(heatCapacity);
    timerHeatPenalty.Activate(overheatPenalty);
    heatPenaltyActive_ = true;
    return true;
  }
  // Each shot restarts the delay, so cooling waits for a pause in the firing.
  timerHeatDelay.Activate(heatRecoveryDelay);
  return false;
}

void ZWeapon::Overheated() {
  if (!OnOverheat.HasSubscribers()) return;
  // With no cooling the weapon never cools: the time is infinite, said without dividing by zero.
  float rate = PlayerBase::coolingRateValue;
  // Heat 100 at a rate of 20 takes 5 seconds; with a penalty of 3 the event reports 8.
  float coolingTime = rate > 0 ? heatValue_ / rate : std::numeric_limits<float>::infinity();
  OnOverheat.Invoke(this, WeaponOverheatArgs{overheatPenalty + coolingTime});
}

void ZWeapon::DoCooling(float value) {
  if (timerHeatDelay.IsFinished() && timerHeatPenalty.IsFinished() && heatValue_ > 0) {
    heatValue_ -= value;
    if (heatValue_ <= 0) {
      heatValue_ = 0;
      // The overheat flag falls only when the heat reaches zero, not when the penalty timer ends,
      // so the weapon stays overheated through the whole cooling.
      heatPenaltyActive_ = false;
    }
    if (heatEffect && !listHeats.empty()) {
      float f = heatValue_ / heatCapacity;
      shaderHeat = std::min(f * f, 1.0f);
      WriteHeatGlow();
    }
  }
  // The smoothing runs even while the timers hold cooling back, so the displayed heat still
  // catches up with the real one. HeatFactor moves first and HeatFactor2 then chases its new
  // value, lagging behind it.
  HeatFactor += HudLink::HeatAddSpeed * (heatValue_ / heatCapacity - HeatFactor);
  HeatFactor2 += HudLink::HeatFillSpeed * (HeatFactor - HeatFactor2);
  MatchHub* match = MatchHub::Instance();
  if (match && MatchHub::SelectedWeapon.Get() == this) {
    match->HeatChanged(HeatFactor, HeatFactor2);
  } else if (IsHubsSelectedWeapon(this)) {
    HudLink::UpdateHeatUI(HeatFactor, HeatFactor2);
  }
}

// [SECTION] Heat bytes sent by a match

uint8_t ZWeapon::NetHeatEffect() const { return HeatPercent(heatValue_, heatCapacity); }

void ZWeapon::SetNetHeat(uint8_t value) {
  if (!heatEffect || listHeats.empty()) return;
  // This reverses HeatPercent: byte 50 gives half the capacity as heat and a glow of 0.25.
  float b = value / 100.0f;
  shaderHeat = b * b;
  heatValue_ = b * heatCapacity;
  WriteHeatGlow();
}

uint8_t ZWeapon::AuroraData() const {
  uint8_t percent = static_cast<uint8_t>(HeatPercent(heatValue_, heatCapacity) & 0x7F);
  // At 42 percent and overheated the byte is 42 + 128 = 170.
  return heatPenaltyActive_ ? static_cast<uint8_t>(percent | 0x80) : percent;
}

void ZWeapon::SetAuroraData(uint8_t value) {
  // The flag is taken before the glow test, so a weapon without heat renderers still learns that
  // it is overheated.
  heatPenaltyActive_ = (value & 0x80) != 0;
  if (!heatEffect || listHeats.empty()) return;
  float c = (value & 0x7F) / 100.0f;
  shaderHeat = c * c;
  heatValue_ = c * heatCapacity;
  WriteHeatGlow();
}

}  // namespace spacetd

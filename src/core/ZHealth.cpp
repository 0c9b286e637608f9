// ZHealth.
#include "core/ZHealth.h"

#include <cmath>

namespace spacetd {

void ZHealth::Start() {
  health_ = maxHealth;
  pHealth_ = 100;
}

void ZHealth::OnEnable() {
  lastDamage_ = 0;
  deathTriggered_ = false;
  if (!resetHealthOnEnable) return;
  health_ = maxHealth;
  pHealth_ = 100;
  OnHealthInitiated.Invoke(this, maxHealth / maxHealth);
}

// The percent is a byte on the wire: health above the maximum (from negative damage) or below
// zero (from SetHealth) is held at the byte's ends instead of wrapping round.
void ZHealth::UpdatePercent() {
  float percent = std::trunc(health_ * 100.0f / maxHealth);
  if (!(percent > 0)) percent = 0;
  if (percent > 255) percent = 255;
  pHealth_ = static_cast<uint8_t>(percent);
}

bool ZHealth::AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider*) {
  if (isImmortal) return false;
  health_ -= dmg;
  UpdatePercent();
  if (health_ > 0) {
    OnHealthChanged.Invoke(this, health_ / maxHealth);
    return false;
  }
  pHealth_ = 0;
  health_ = 0;
  lastDamage_ = dmg;
  lastDamageType_ = damageType;
  lastDamageOwner_ = damageOwner;
  if (deathTriggered_) return false;
  deathTriggered_ = true;
  OnHealthChanged.Invoke(this, 0.0f);
  OnKilled(damageType == EDamageType::Nuclear);
  if (disableOnDeath) gameObject()->SetActive(false);
  if (destroyOnDeath) engine::Destroy(gameObject());
  return true;
}

void ZHealth::SetHealth(float currentHealth) {
  health_ = currentHealth < maxHealth ? currentHealth : maxHealth;
  UpdatePercent();
  OnHealthChanged.Invoke(this, health_ / maxHealth);
}

void ZHealth::SetPercentHealth(uint8_t percent) { SetHealth(maxHealth * percent / 100.0f); }

// Held at the ends of the 16-bit range for the same reason as the percent byte.
int16_t ZHealth::CurrentHealth2() const {
  float whole = std::trunc(health_);
  if (!(whole > -32768.0f)) return -32768;
  if (whole > 32767.0f) return 32767;
  return static_cast<int16_t>(whole);
}

void ZHealth::SetCurrentHealth2(int16_t value) { SetHealth(static_cast<float>(value)); }

}  // namespace spacetd

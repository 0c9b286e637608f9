// ZHealth: the health of every combatant. Every kind of damage goes through AddDamage, which
// tells the caller whether that very hit killed; death happens once per life.
#pragma once
#include <cstdint>

#include "core/EDamageType.h"
#include "core/EOwner.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Collider;
}

namespace spacetd {

class ZHealth;
/// (sender, health factor)
using IndicatorHandler = engine::Event<ZHealth*, float>;

class ZHealth : public engine::Component {
  ENGINE_COMPONENT(ZHealth)
 public:
  // [SECTION] Designer data
  bool isImmortal = false;
  float maxHealth = 100;
  bool destroyOnDeath = true;
  bool disableOnDeath = true;
  bool resetHealthOnEnable = true;

  /// Raised with the health factor on each change.
  IndicatorHandler OnHealthChanged;
  /// Raised with 1 when the health is refilled on enable.
  IndicatorHandler OnHealthInitiated;

  // [SECTION] Operations
  /// The score a kill of this combatant is worth.
  virtual int GetScores() const { return 0; }
  /// The speed a lead marker expects along the combatant's forward axis: its own cruise speed,
  /// or in a match the speed its stream reports (`network`). Still combatants report 0.
  virtual float LeadSpeed(bool network) const { (void)network; return 0; }
  /// True only for the hit that kills. The collider is for subclasses that route hits to parts.
  virtual bool AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider* hit);
  /// Sets the health (at most the maximum, no lower bound) and reports it; never kills.
  void SetHealth(float currentHealth);

  float scale() const { return health_ / maxHealth; }
  float CurrentHealth() const { return health_; }
  float MaxHealth() const { return maxHealth; }
  bool DeathTriggered() const { return deathTriggered_; }
  float lastDamage() const { return lastDamage_; }

  /// Health in percent of the maximum, the byte a match sends.
  uint8_t PercentHealth() const { return pHealth_; }
  void SetPercentHealth(uint8_t percent);
  /// Health as a signed 16-bit integer, the other network form.
  int16_t CurrentHealth2() const;
  void SetCurrentHealth2(int16_t value);

  EDamageType LastDamageType() const { return lastDamageType_; }
  void SetLastDamageType(EDamageType type) { lastDamageType_ = type; }
  EOwner LastDamageOwner() const { return lastDamageOwner_; }
  void SetLastDamageOwner(EOwner owner) { lastDamageOwner_ = owner; }

  /// The death hook, called once by the killing hit; `nuclear` tells a Nuclear kill.
  virtual void OnKilled(bool nuclear) { (void)nuclear; }

  void Start() override;
  void OnEnable() override;

 private:
  void UpdatePercent();

  uint8_t pHealth_ = 0;
  float health_ = 100;
  bool deathTriggered_ = false;
  float lastDamage_ = 0;
  EDamageType lastDamageType_ = EDamageType::Hit;
  EOwner lastDamageOwner_ = EOwner::Player;
};

}  // namespace spacetd

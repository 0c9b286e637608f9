// BountyProfile: what destroying something is worth, a fixed and a random part of credits and
// crystals, with one payout per game mode (each mode pays into its own place of the economy).
#pragma once
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class BountyProfile : public engine::ScriptableObject {
 public:
  int baseCredits = 0;
  int randomCredits = 0;  ///< exclusive bound of the random extra
  int baseCrystals = 0;
  int randomCrystals = 0;

  /// First campaign: into the round gains.
  void GivePleasure() const;
  /// Second campaign: into the round gains, scaled.
  void GivePleasureC2(float multiplier) const;
  /// Survival: straight into the balance, scaled.
  void GivePleasureDirect(float multiplier) const;
  /// Co-op asteroids: into the balance times the asteroid's size, and to every bot.
  void GivePleasureAsteroid(int multiplier) const;
  /// A match: into the balance by the mode's resource multiplier, and to every bot; nothing in
  /// modes without rewards.
  void GivePleasureNet() const;

  void Load(const engine::JsonReader& reader) override;

 private:
  int CreditExtra() const;
  int CrystalExtra() const;
};

}  // namespace spacetd

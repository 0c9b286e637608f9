// BountyProfile.
#include "enemies/BountyProfile.h"

#include "core/MatchHub.h"
#include "core/PlayerEconomy.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {
// A whole amount times a float multiplier, truncated toward zero.
int Scaled(int amount, float multiplier) { return static_cast<int>(static_cast<float>(amount) * multiplier); }
}  // namespace

// Draws anew on each call, so the payouts below call it once and keep the sum.
int BountyProfile::CreditExtra() const { return engine::Random::Range(0, randomCredits); }
int BountyProfile::CrystalExtra() const { return engine::Random::Range(0, randomCrystals); }

// Pays into the round's totals; the direct, asteroid and net payouts add to Credits and Crystals
// instead.
void BountyProfile::GivePleasure() const {
  int credits = baseCredits + CreditExtra();
  int crystals = baseCrystals + CrystalExtra();
  PlayerEconomy::RoundCredits += credits;
  PlayerEconomy::RoundCrystals += crystals;
}

void BountyProfile::GivePleasureC2(float multiplier) const {
  int credits = baseCredits + CreditExtra();
  int crystals = baseCrystals + CrystalExtra();
  // The base and extra are summed before scaling, so the fraction is dropped once. Base 11 and
  // extra 3 at 1.5 give 21, where scaling them apart would give 16 + 4 = 20.
  PlayerEconomy::RoundCredits += Scaled(credits, multiplier);
  PlayerEconomy::RoundCrystals += Scaled(crystals, multiplier);
}

void BountyProfile::GivePleasureDirect(float multiplier) const {
  int credits = baseCredits + CreditExtra();
  int crystals = baseCrystals + CrystalExtra();
  PlayerEconomy::Credits += Scaled(credits, multiplier);
  PlayerEconomy::Crystals += Scaled(crystals, multiplier);
}

void BountyProfile::GivePleasureAsteroid(int multiplier) const {
  int credits = baseCredits + CreditExtra();
  int crystals = baseCrystals + CrystalExtra();
  PlayerEconomy::Credits += multiplier * credits;
  PlayerEconomy::Crystals += multiplier * crystals;
  // The hub receives the bounds of the reward, not the amount drawn here. Base 10, random 5 and
  // multiplier 2 send 20 and 30. Without a hub the local payout still stands.
  if (MatchHub* hub = MatchHub::Instance())
    hub->GiveBotPleasure(multiplier * baseCredits, multiplier * (baseCredits + randomCredits), multiplier * baseCrystals,
                         multiplier * (baseCrystals + randomCrystals));
}

void BountyProfile::GivePleasureNet() const {
  float multiplier = 0;
  switch (MatchHub::LobbyMode) {
    case ELobbyMode::WarpGates_2:
    case ELobbyMode::WarpGates_3: multiplier = MatchHub::ResourceMultiplier; break;
    case ELobbyMode::RuzeRidiva: multiplier = MatchHub::CoopResourceMultiplier; break;
    // Other modes leave before any draw or payout, so the starting multiplier of 0 is never
    // applied.
    default: return;
  }
  int credits = baseCredits + CreditExtra();
  int crystals = baseCrystals + CrystalExtra();
  PlayerEconomy::Credits += Scaled(credits, multiplier);
  PlayerEconomy::Crystals += Scaled(crystals, multiplier);
  // Each bound is scaled and truncated by itself: base 10 and random 5 at 1.5 send 15 and 22.
  if (MatchHub* hub = MatchHub::Instance())
    hub->GiveBotPleasure(Scaled(baseCredits, multiplier), Scaled(baseCredits + randomCredits, multiplier),
                         Scaled(baseCrystals, multiplier), Scaled(baseCrystals + randomCrystals, multiplier));
}

// Current values are handed in as the fallbacks, so a profile may give only the fields it changes.
void BountyProfile::Load(const engine::JsonReader& reader) {
  baseCredits = reader.Int("baseCredits", baseCredits);
  randomCredits = reader.Int("randomCredits", randomCredits);
  baseCrystals = reader.Int("baseCrystals", baseCrystals);
  randomCrystals = reader.Int("randomCrystals", randomCrystals);
}

}  // namespace spacetd

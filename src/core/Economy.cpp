// Economy.
#include "core/Economy.h"

#include <algorithm>

#include "core/PlayerEconomy.h"


namespace spacetd {

// Tests, takes and returns amounts on the shared balance, with Pay relying on CanPay so that both
// currencies change or neither does.
bool Economy::CanPay(int credits, int crystals) {
  // Subtracting a negative price would add to the balance.
  if (credits < 0 || crystals < 0) return false;
  return PlayerEconomy::Credits >= credits && PlayerEconomy::Crystals >= crystals;
}

bool Economy::Pay(int credits, int crystals) {
  if (!CanPay(credits, crystals)) return false;
  PlayerEconomy::Credits -= credits;
  PlayerEconomy::Crystals -= crystals;
  return true;
}

void Economy::Refund(int credits, int crystals) {
  PlayerEconomy::Credits += std::max(credits, 0);
  PlayerEconomy::Crystals += std::max(crystals, 0);
}

}  // namespace spacetd

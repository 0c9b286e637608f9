// Economy.
#include "core/Economy.h"

#include <algorithm>

#include "core/PlayerController.h"

namespace spacetd {

bool Economy::CanPay(int credits, int crystals) {
  if (credits < 0 || crystals < 0) return false;
  return PlayerController::Credits >= credits && PlayerController::Crystals >= crystals;
}

bool Economy::Pay(int credits, int crystals) {
  if (!CanPay(credits, crystals)) return false;
  PlayerController::Credits -= credits;
  PlayerController::Crystals -= crystals;
  return true;
}

void Economy::Refund(int credits, int crystals) {
  PlayerController::Credits += std::max(credits, 0);
  PlayerController::Crystals += std::max(crystals, 0);
}

}  // namespace spacetd

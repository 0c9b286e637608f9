// TurretStat.
#include "core/TurretStat.h"

#include <algorithm>
#include <utility>

namespace spacetd {

// Widens the kept range by the pair, swapped first so that a falling 10 to 2 counts as 2 to 10.
void TurretStat::UpdateMinMax(float min, float max) {
  if (min > max) std::swap(min, max);
  if (!initiated) {
    minValue = min;
    maxValue = max;
    initiated = true;
    return;
  }
  minValue = std::min(minValue, min);
  maxValue = std::max(maxValue, max);
}

}  // namespace spacetd

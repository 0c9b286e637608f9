// TurretStat: the range of one upgrade attribute over every turret of the catalogue, so that
// stat bars of different turrets compare.
#pragma once

namespace spacetd {

/// The range of one attribute over the loaded turrets.
struct TurretStat {
  float maxValue = 0;
  float minValue = 0;
  bool initiated = false;
  /// Orders the pair; the first call sets the range, later calls only widen it.
  void UpdateMinMax(float min, float max);
};

}  // namespace spacetd

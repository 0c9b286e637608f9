// LevelAttr: one level-scaled attribute of an enemy ship (hull, speed, damage...), designer data.
#pragma once

namespace engine {
class JsonReader;
}

namespace spacetd {

struct LevelAttr {
  float value = 0;      ///< at level 0
  float incPerLvl = 0;  ///< added per level
  bool setLimit = false;  ///< on: the attribute keeps `value` at every level
  /// Kept with the designer data; the level rule does not read it.
  float limitValue = 0;

  float GetCurrentValue(int level) const {
    if (setLimit) return value;
    return value + incPerLvl * static_cast<float>(level);
  }

  /// Missing fields keep their defaults.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd

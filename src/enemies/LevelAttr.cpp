// LevelAttr.
#include "enemies/LevelAttr.h"

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Loads over the current values: each read passes the field itself as fallback, so a second load
// merges instead of resetting.
void LevelAttr::Load(const engine::JsonReader& reader) {
  value = reader.Float("value", value);
  incPerLvl = reader.Float("incPerLvl", incPerLvl);
  setLimit = reader.Bool("setLimit", setLimit);
  limitValue = reader.Float("limitValue", limitValue);
}

}  // namespace spacetd

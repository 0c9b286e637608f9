// CursorProfile.
#include "core/CursorProfile.h"

#include "core/SkinsManager.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Overlays an asset's cursor settings on the values the profile already holds. Each read passes
// the current value as its default, so an asset needs to name only what it changes.
void CursorProfile::Load(const engine::JsonReader& reader) {
  auto color = [&](const char* field, engine::Color& value) {
    // The colour reader takes no default, so a missing field is tested for here and leaves the
    // colour as it was.
    if (reader.Has(field)) value = ReadColorField(reader, field);
  };
  showArrow = reader.Bool("showArrow", showArrow);
  color("arrowColor", arrowColor);
  rightArrow = reader.String("rightArrow", rightArrow);
  color("cursorColor", cursorColor);
  cursorSize = reader.Float("cursorSize", cursorSize);
  showCursorSprite = reader.Bool("showCursorSprite", showCursorSprite);
  cursorSprite = reader.String("cursorSprite", cursorSprite);
  predictPosition = reader.Bool("predictPosition", predictPosition);
  usePredictFunc = reader.Bool("usePredictFunc", usePredictFunc);
  color("predictColor", predictColor);
  predictSprite = reader.String("predictSprite", predictSprite);
  scalePredictSize = reader.Float("scalePredictSize", scalePredictSize);
  minPredictSize = reader.Float("minPredictSize", minPredictSize);
  maxPredictSize = reader.Float("maxPredictSize", maxPredictSize);
  // Checked after both reads, since one limit may come from the asset and the other from the
  // profile's existing value. Equal limits pass and fix the size.
  if (minPredictSize > maxPredictSize) reader.Fail("minPredictSize", "must not exceed maxPredictSize");
}

}  // namespace spacetd

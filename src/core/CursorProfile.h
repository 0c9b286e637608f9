// CursorProfile: the designer asset that styles the cursor of a marked object (its frame,
// off-screen arrow, health bar and lead marker).
#pragma once
#include <string>

#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class CursorProfile : public engine::ScriptableObject {
 public:
  bool showArrow = true;
  engine::Color arrowColor{1, 0, 0, 1};
  std::string rightArrow;
  engine::Color cursorColor{1, 0, 0, 1};
  float cursorSize = 1;
  bool showCursorSprite = false;
  std::string cursorSprite;
  /// The object gets a lead marker.
  bool predictPosition = true;
  /// The marker leads the object; off, it sits on the object.
  bool usePredictFunc = true;
  engine::Color predictColor{1, 1, 1, 1};
  std::string predictSprite;
  float scalePredictSize = 0.5f;
  float minPredictSize = 1;
  float maxPredictSize = 28;

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

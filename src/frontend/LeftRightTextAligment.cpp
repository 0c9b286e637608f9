// LeftRightTextAligment.
#include "frontend/LeftRightTextAligment.h"

#include "frontend/SettingsFlat.h"
#include "platform/ui/Text.h"

namespace spacetd {

// Picks the text's alignment by the handedness setting after InitLoad, and does nothing on an
// element without a Text component.
void LeftRightTextAligment::Start() {
  SettingsFlat::InitLoad();
  if (auto* text = GetComponent<engine::Text>()) text->alignment = SettingsFlat::Lefthanded ? leftAligment : rightAligment;
}

}  // namespace spacetd

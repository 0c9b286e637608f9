// LeftRightPosX.
#include "frontend/LeftRightPosX.h"

#include "frontend/SettingsFlat.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

// Leaves the element alone for the left hand and otherwise sets its anchored x to xRight, keeping
// y; InitLoad comes before the setting is read.
void LeftRightPosX::Start() {
  SettingsFlat::InitLoad();
  if (SettingsFlat::Lefthanded) return;
  engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
  rect->SetAnchoredPosition({xRight, rect->anchoredPosition().y});
}

}  // namespace spacetd

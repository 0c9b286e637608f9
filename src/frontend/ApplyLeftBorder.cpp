// ApplyLeftBorder.
#include "frontend/ApplyLeftBorder.h"

#include "frontend/SettingsFlat.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

// Pulls one edge of the element inward by border, leaving the vertical offset as it was; the
// settings are loaded first because both tests read them.
void ApplyLeftBorder::Start() {
  SettingsFlat::InitLoad();
  if (!SettingsFlat::ControlPanelIndent) return;
  engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
  if (SettingsFlat::Lefthanded) {
    rect->SetOffsetMin({border, rect->offsetMin().y});
  } else {
    rect->SetOffsetMax({-border, rect->offsetMax().y});
  }
}

}  // namespace spacetd

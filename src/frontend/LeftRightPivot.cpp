// LeftRightPivot.
#include "frontend/LeftRightPivot.h"

#include "frontend/SettingsFlat.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

// Sets the element's pivot to leftPivot or rightPivot by the handedness setting, calling InitLoad
// before that setting is read.
void LeftRightPivot::Start() {
  SettingsFlat::InitLoad();
  engine::RectTransform::Of(gameObject())->SetPivot(SettingsFlat::Lefthanded ? leftPivot : rightPivot);
}

}  // namespace spacetd

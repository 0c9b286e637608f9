// CursorUI and PredictCursorUI.
#include "core/CursorUI.h"

#include "core/CursorManager.h"
#include "core/CursorProfile.h"

namespace spacetd {

// Copies a profile's colours and a health fraction into a widget's images, and hands a lead marker
// back to its manager when it is disabled.
void CursorUI::UpdateHealth(float fraction) {
  health = fraction;
  if (engine::Image* fill = healthImage.Get()) fill->SetFillAmount(fraction);
}

void CursorUI::InitCursor(const CursorProfile& profile) {
  const engine::Color& c = profile.cursorColor;
  // The ring's background is the cursor colour at half brightness with the same alpha: (1, 0, 0,
  // 1) gives (0.5, 0, 0, 1).
  SecondColor = engine::Color(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a);
  if (engine::Image* frame = cursorImage.Get()) frame->SetEnabled(profile.showCursorSprite);
  if (engine::Image* fill = healthImage.Get()) {
    fill->color = c;
    // The object to hide is found as the fill's parent, so this must run before ParentHealth is
    // used below.
    if (engine::Transform* parent = fill->transform()->parent()) ParentHealth = parent->gameObject();
  }
  if (engine::Image* back = healthBarImage.Get()) back->color = SecondColor;
  if (engine::GameObject* bar = ParentHealth.Get()) bar->SetActive(false);
  UpdateHealth(1);
}

void PredictCursorUI::Awake() {
  manager = CursorManager::GetInstance();
  if (!image) image = GetComponent<engine::Image>();
  if (!rect) rect = engine::RectTransform::Of(gameObject());
}

void PredictCursorUI::OnDisable() {
  if (CursorManager* m = manager.Get()) m->ReleasePredict(this);
}

}  // namespace spacetd

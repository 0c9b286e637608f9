// The frame counter and the handed controls panel of a game scene's HUD.
#include "scenes/HandedHud.h"

#include "frontend/ApplyLeftBorder.h"
#include "frontend/FpsDisplay.h"
#include "frontend/LeftRightScale.h"
#include "frontend/SettingsFPS.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

// Builds the parts of a scene's HUD that follow the player's settings: the frame counter on its
// backing, and the panel that gathers the thumb controls. A scene first creates its controls on
// the canvas, then passes them in to be moved under the panel. The panel and its controls carry
// the components that apply the hand and the indent, so nothing here reads the settings.
engine::Text* BuildFrameCounter(engine::GameObject* canvas, engine::Vector2 anchor, engine::Vector2 position) {
  // On a dark backing, readable over a bright sky.
  engine::Image* back = engine::UIFactory::CreateImage(canvas, "Fps", {140, 32});
  back->color = engine::Color(0, 0, 0, 0.45f);
  back->raycastTarget = false;
  engine::RectTransform* rect = engine::RectTransform::Of(back->gameObject());
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  engine::Text* fps = engine::UIFactory::CreateText(back->gameObject(), "Text", "", {140, 32});
  fps->fontSize = 20;
  fps->color = engine::Color(0.9f, 0.95f, 1.0f, 1);
  fps->alignment = engine::ETextAnchor::MiddleCenter;
  fps->raycastTarget = false;
  back->gameObject()->AddComponent<FpsDisplay>()->text = fps;
  back->gameObject()->AddComponent<SettingsFPS>();
  return fps;
}

engine::GameObject* BuildHandedControls(engine::GameObject* canvas, std::initializer_list<engine::GameObject*> controls,
                                        bool designedForTheRight) {
  engine::RectTransform* panel = engine::RectTransform::Create("Controls", canvas);
  panel->Stretch();
  panel->gameObject()->AddComponent<LeftRightScale>();
  panel->gameObject()->AddComponent<ApplyLeftBorder>();
  for (engine::GameObject* control : controls) {
    if (!control) continue;
    engine::RectTransform* rect = engine::RectTransform::Of(control);
    // With false the control keeps its local layout values. As the panel is stretched over the
    // canvas, the same anchors and offset leave the control where it stood.
    control->transform().SetParent(panel->transform(), false);
    if (designedForTheRight) {
      // Across the screen's middle: the anchors and the pivot swap sides, the offset turns.
      const engine::Vector2 min = rect->anchorMin(), max = rect->anchorMax(), pivot = rect->pivot();
      const engine::Vector2 at = rect->anchoredPosition();
      // Taking both from 1 also swaps their order, so the old max gives the new min: anchors 0.75
      // to 1 become 0 to 0.25, and an offset of -120 becomes 120.
      rect->SetAnchors({1 - max.x, min.y}, {1 - min.x, max.y});
      rect->SetPivot({1 - pivot.x, pivot.y});
      rect->SetAnchoredPosition({-at.x, at.y});
    }
    control->AddComponent<LeftRightScale>();
  }
  return panel->gameObject();
}

}  // namespace spacetd

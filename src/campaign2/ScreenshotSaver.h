// ScreenshotSaver: the photo mode. It freezes the game and clears every widget and edit mark off
// the ship for a clean screen picture taken with the device's own means, keeping only its own
// small panel, which slides away when the screen is not touched for a while. Leaving it resumes
// the game and brings back the edit widget that was open.
#pragma once
#include "campaign2/Campaign2Types.h"
#include "frontend/UnscaledTimer.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ScreenshotSaver : public engine::Component {
  ENGINE_COMPONENT(ScreenshotSaver)
 public:
  engine::Ref<engine::GameObject> screenshotPanel;
  float uiDelay = 2;
  bool active = false;
  /// The panel is shown (not slid away).
  bool PanelVisible() const { return panelVisible_; }

  void Activate(bool value);
  void Update() override;

 private:
  void SetPanel(bool visible);
  UnscaledTimer delayTimer_;
  EWidgetType widgetType_ = EWidgetType::None;
  bool panelVisible_ = false;
};

}  // namespace spacetd

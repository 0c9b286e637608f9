// ScreenshotSaver: photo mode.
#include "campaign2/ScreenshotSaver.h"

#include "campaign2/Campaign2.h"
#include "campaign2/ColorWidget.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "core/SoundManager.h"
#include "platform/input/Input.h"

namespace spacetd {

// Switches photo mode on and off and hides its panel by scale when the screen is idle. Activate
// makes the whole change and keeps the ship's widget in widgetType_ for the way back. Update works
// only while active: a touch restarts delayTimer_ and shows the panel, and once the timer has run
// out the panel is hidden.
void ScreenshotSaver::SetPanel(bool visible) {
  panelVisible_ = visible;
  if (engine::GameObject* panel = screenshotPanel.Get()) panel->transform().SetLocalScale(engine::Vector3(visible ? 1.0f : 0.0f));
}

void ScreenshotSaver::Activate(bool value) {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  Campaign2* campaign = Campaign2::Instance();
  ModuleController* ship = ModuleController::Instance();
  if (!campaign) return;
  active = value;
  campaign->SetPause(value);
  engine::GameObject* panel = screenshotPanel.Get();
  if (value) {
    // Read before ShowEditMode(None) below, or there would be no widget left to restore on
    // leaving. Without a ship it is None.
    widgetType_ = ship ? ship->WidgetType : EWidgetType::None;
    campaign->CloseAll();
    if (ship) ship->ShowEditMode(EWidgetType::None);
    campaign->FullWindow(true);
    delayTimer_.Activate(uiDelay);
    if (panel) panel->SetActive(true);
    SetPanel(true);
    return;
  }
  campaign->CloseAll();
  if (panel) panel->SetActive(false);
  campaign->FullWindow(false);
  if (!ship) return;
  ship->ShowEditMode(widgetType_);
  if (widgetType_ == EWidgetType::Power)
    if (PowerWidget* power = campaign->powerWidget.Get()) power->Open();
  if (widgetType_ == EWidgetType::Palette)
    if (ColorWidget* colors = ColorWidget::Instance()) colors->Open();
  campaign->FilterButtons(campaign->Mode, campaign->CameraMode, widgetType_);
}

void ScreenshotSaver::Update() {
  if (!active) return;
  // Each frame with a touch restarts the timer, so the delay counts from the last touch, not the
  // first.
  if (engine::Input::touchCount() > 0) {
    delayTimer_.Activate(uiDelay);
    SetPanel(true);
  } else if (!delayTimer_.IsActive() && panelVisible_) {
    SetPanel(false);
  }
}

}  // namespace spacetd

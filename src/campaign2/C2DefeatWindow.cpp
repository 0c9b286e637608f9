// tavro::DefeatWindow: the lost round.
#include "campaign2/C2DefeatWindow.h"

#include "campaign2/C2ResultsWindow.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartSpawner.h"
#include "core/SoundManager.h"
#include "core/PlayerStats.h"

namespace spacetd::tavro {

// Shows the lost round's screen when the campaign raises OnDefeat. InitInstance subscribes before
// it switches the object off, so the event can still reach the hidden window; Popup then activates
// it, and OnEnable closes the other windows, fills in the texts and starts the panel's delay.
// Closing goes through OnDisable, which gives back the full-window state that OnEnable took.
void DefeatWindow::InitInstance() {
  instance_ = this;
  if (Campaign2* campaign = Campaign2::Instance()) campaign->OnDefeat.Subscribe([this] { Popup(); }, this);
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void DefeatWindow::OnDestroy() {
  // The subscribed lambda captures this, so it must be removed before the object is gone.
  if (Campaign2* campaign = Campaign2::Instance()) campaign->OnDefeat.UnsubscribeOwner(this);
  // Cleared only while it still points here, so a newer instance stays registered.
  if (instance_.Get() == this) instance_ = nullptr;
}

void DefeatWindow::Popup() { gameObject()->SetActive(true); }

void DefeatWindow::OnEnable() {
  Campaign2* campaign = Campaign2::Instance();
  if (campaign) {
    campaign->CloseAll();
    campaign->InvokeDefeat();
  }
  // Hidden on each opening, since the panel may still be active from the last one; ShowPanel
  // brings it back after kPanelDelay.
  if (engine::GameObject* panel = window.Get()) panel->SetActive(false);
  StartRoutine(ShowPanel());
  if (!campaign) return;
  campaign->CloseAll();
  if (ModuleController* ship = campaign->ship.Get()) ship->HideEditMode();
  C2ResultsWindow* results = C2ResultsWindow::Instance();
  if (results) results->CalcStats();
  PlayerStats* stats = campaign->GetPlayerStats();
  // Without stats, kills and accuracy are shown as 0.
  if (engine::Text* text = textKilled.Get()) text->text = std::to_string(stats ? stats->kills : 0);
  if (engine::Text* text = textAccuracy.Get()) text->text = C2ResultsWindow::PercentText(stats ? stats->Accuracy() : 0);
  if (engine::Text* text = textTime.Get()) text->text = results ? results->RoundTimeStr() : "0:00";
  campaign->FullWindow(true);
}

engine::Routine DefeatWindow::ShowPanel() {
  co_await engine::Wait::Seconds(kPanelDelay);
  if (engine::GameObject* panel = window.Get()) panel->SetActive(true);
}

void DefeatWindow::OnDisable() {
  if (Campaign2* campaign = Campaign2::Instance()) campaign->FullWindow(false);
}

void DefeatWindow::ButRestart() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  if (Campaign2* campaign = Campaign2::Instance()) campaign->Restart();
  if (SmartSpawner* director = SmartSpawner::Instance()) director->DecreaseDifficult();
  gameObject()->SetActive(false);
}

}  // namespace spacetd::tavro

// TransitionWindow.
#include "rounds/TransitionWindow.h"

#include "rounds/PlayerController.h"
#include "platform/engine/Time.h"
#include "rounds/FadeToLevel.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerUI.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

void TransitionWindow::Activate(bool start, int levelIndex) {
  LevelLibrary* library = LevelLibrary::GetInstance();
  LevelProfile* level = library ? library->GetLevel(levelIndex) : nullptr;
  if (!level) {
    PlayerUI::ShowRoundInfo(true);
    return;
  }
  startMessage = start;
  if (engine::Text* text = textMessage.Get())
    text->text = (start ? level->startTransition : level->finishTransition).GetText();
  gameObject()->SetActive(true);
}

void TransitionWindow::Popup(const LocalizedTransition& message) {
  startMessage = true;
  if (engine::Text* text = textMessage.Get()) text->text = message.GetText();
  SetPause(true);
  gameObject()->SetActive(true);
}

void TransitionWindow::SetPause(bool paused) {
  isPaused = paused;
  engine::Time::SetTimeScale(paused ? 0 : 1);
}

void TransitionWindow::OnEnable() { PlayerUI::ShowRoundInfo(false); }

void TransitionWindow::OnDisable() {
  // Whatever closes the window gives the time back that it stopped.
  if (isPaused) SetPause(false);
  // Only a close of the window itself moves on; the scene's end takes the window with it.
  if (gameObject()->activeSelf()) return;
  if (!startMessage) {
    // By now the spawner has moved the campaign on to the next level.
    if (FadeToLevel* fade = fader.Get()) fade->ChangeEnviroment(WaveSpawner::levelIndex, 0);
    return;
  }
  PlayerController* hub = PlayerController::instance();
  if (!hub || !hub->CheckAndNotify(false)) PlayerUI::ShowRoundInfo(true);
}

}  // namespace spacetd

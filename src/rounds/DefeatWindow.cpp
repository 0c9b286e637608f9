// DefeatWindow and ErrorWindow.
#include "rounds/DefeatWindow.h"

#include "rounds/PlayerController.h"
#include "frontend/DarkLoader.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/PlayerUI.h"

namespace spacetd {

// Static, so it outlives the window and the scene; Return clears it on each way out.
bool DefeatWindow::paused = false;
// Every scene change goes through the loading screen.
std::function<void(const std::string&, bool)> DefeatWindow::loadScene = [](const std::string& scene, bool autoload) {
  DarkLoader::Fade(scene, autoload, 0);
};

void DefeatWindow::OnEnable() {
  const bool survival = DynamicSpawner::IsSurvival();
  if (engine::GameObject* panel = subDefeat.Get()) panel->SetActive(!survival);
  if (engine::GameObject* panel = subTop100.Get()) panel->SetActive(survival);
  PlayerUI::SetWindowEnabled(true, false);
  // Real time is used because the window itself brings game time to a stop.
  timeEnd = engine::Time::unscaledTime() + 1;
  // The normal physics step is remembered before Update shrinks it; Return restores it from here.
  fixedDelta = engine::Time::fixedDeltaTime();
}

void DefeatWindow::Update() {
  const float now = engine::Time::unscaledTime();
  if (now < timeEnd) {
    // Runs from 1 down to 0. With 0.4 seconds left the game runs at 0.4 speed, and a physics step
    // of 0.02 becomes 0.008, which keeps the number of steps per real second steady.
    const float scale = timeEnd - now;
    engine::Time::SetTimeScale(scale);
    engine::Time::SetFixedDeltaTime(fixedDelta * scale);
  } else {
    paused = true;
    engine::Time::SetFixedDeltaTime(fixedDelta);
    engine::Time::SetTimeScale(0);
  }
  // The turn grows as the game slows: at time scale 0.4 a speed of 10 gives 6 degrees per real
  // second, and at standstill the full 10.
  if (engine::Transform* camera = rotateCamera.Get())
    camera->Rotate({0, rotationSpeed * engine::Time::unscaledDeltaTime() * (1 - engine::Time::timeScale()), 0});
}

void DefeatWindow::Return() {
  paused = false;
  engine::Time::SetTimeScale(1);
  if (fixedDelta > 0) engine::Time::SetFixedDeltaTime(fixedDelta);
}

void DefeatWindow::OnDisable() { Return(); }

void DefeatWindow::ButtonMenu() {
  // Normal time is restored before the scene changes, since the time scale is global and would
  // carry over. Hiding the window calls Return again through OnDisable, which sets the same
  // values.
  Return();
  gameObject()->SetActive(false);
  // Calling an empty std::function throws, so an unset loader is skipped.
  if (loadScene) loadScene(kMenuScene, true);
}

void DefeatWindow::ButtonTryAgain() {
  Return();
  gameObject()->SetActive(false);
  // Survival starts its difficulty afresh; the campaign keeps its level and round, so the
  // lost round is played again.
  if (DifficultProfile* running = DynamicSpawner::Profile()) {
    const DifficultProfile* listed = DynamicSpawner::FindListedProfile(running->name);
    // A copy is made so that play changes neither the listed profile nor its starting terms. If
    // the name is not listed, the running profile is copied with the terms it has drifted to.
    DynamicSpawner::SetProfile(std::make_shared<DifficultProfile>(listed ? *listed : *running));
  } else {
    // The game as it was saved before the lost round started.
    SaveSystem::loadState = SaveSystem::lastState;
  }
  if (loadScene) loadScene(kBattleScene, true);
}

void DefeatWindow::SetSurvivePause(bool value) {
  if (DynamicSpawner::IsSurvival()) SetPause(value);
}

void DefeatWindow::SetPause(bool value) {
  paused = value;
  engine::Time::SetTimeScale(value ? 0 : 1);
}

// [SECTION] Error popup

engine::Ref<ErrorWindow> ErrorWindow::instance_;

void ErrorWindow::Awake() {
  // The first popup stays registered, and a later one destroys its own object.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void ErrorWindow::OnDestroy() {
  // The check keeps a destroyed duplicate from unregistering the popup that is in use.
  if (instance_.Get() == this) instance_ = nullptr;
}

void ErrorWindow::PopupError(const std::string& text) {
  ErrorWindow* popup = instance_.Get();
  if (!popup) return;
  // The text is set before the window is shown, so it does not open with the previous message.
  if (engine::Text* label = popup->textError.Get()) label->text = text;
  if (engine::GameObject* shown = popup->window.Get()) shown->SetActive(true);
  engine::Log::Info("Error popup: " + text);
}

}  // namespace spacetd

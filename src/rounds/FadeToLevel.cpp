// FadeToLevel.
#include "rounds/FadeToLevel.h"

#include "rounds/PlayerController.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSettings.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerUI.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Runs a full-screen black fade that hides a change of sky and station. A call stores the target
// and its look, then activates the object, and OnEnable resets the fade; Update moves through the
// stages and deactivates the object at the end, and OnDisable reads the stored level and round to
// choose what opens next. The fields are therefore set before the activation.
void FadeToLevel::ChangeEnviroment(int newLevel, int newRound) {
  level = newLevel;
  round = newRound;
  PlayerController* hub = PlayerController::instance();
  skyboxMaterial = hub ? hub->defaultSkybox : nullptr;
  stationPrefab = nullptr;
  engine::Color warp = hub ? hub->defaultWarpColor : WaveSpawner::WarpColor;
  LevelLibrary* library = LevelLibrary::GetInstance();
  if (LevelProfile* profile = library ? library->GetLevel(newLevel) : nullptr) {
    if (profile->skyboxMaterial) skyboxMaterial = profile->skyboxMaterial;
    stationPrefab = profile->StationTemplate();
    warp = profile->warpColor;
  }
  WaveSpawner::WarpColor = warp;
  gameObject()->SetActive(true);
}

void FadeToLevel::OnEnable() {
  stage = 0;
  f = 0;
  color = engine::Color(0, 0, 0, 0);
  Paint();
}

void FadeToLevel::Paint() {
  color.a = fadeTime > 0 ? f / fadeTime : 0;
  if (engine::Image* image = blackImage.Get()) image->color = color;
}

void FadeToLevel::Update() {
  // Unscaled time keeps the fade moving while game time is stopped.
  const float step = engine::Time::unscaledDeltaTime();
  if (stage == 0) {
    f += step;
    if (f > fadeTime) {
      f = fadeTime;
      stage = 1;
    }
  } else if (stage == 1) {
    // The last frame was painted at full black, so the swap happens behind the overlay.
    engine::RenderSettings::skybox = skyboxMaterial;
    // A level without a station model of its own keeps the one the scene has.
    PlayerController* hub = PlayerController::instance();
    if (engine::GameObject* model = stationPrefab.Get(); hub && model) hub->MountStation(model);
    stage = 2;
  } else {
    f -= step;
    if (f < 0) {
      f = 0;
      Paint();
      // Deactivating leads to OnDisable with activeSelf already false, which is how it recognises
      // a finished fade.
      gameObject()->SetActive(false);
      return;
    }
  }
  Paint();
}

void FadeToLevel::OnDisable() {
  // Only the end of a fade moves on; the scene's end takes the overlay with it.
  if (gameObject()->activeSelf()) return;
  if (round != 0) {
    PlayerUI::ShowRoundInfo(true);
    return;
  }
  if (TransitionWindow* window = transition.Get()) window->Activate(true, level);
}

}  // namespace spacetd

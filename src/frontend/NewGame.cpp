// NewGame.
#include "frontend/NewGame.h"

#include "core/SoundManager.h"
#include "frontend/MenuSceneChange.h"
#include "frontend/NicknameInput.h"
#include "frontend/SaveSystem.h"
#include "frontend/SaveSystem2.h"
#include "frontend/SceneIndex.h"
#include "platform/engine/Application.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/PlayerController.h"

namespace spacetd {

// Starts a new game in one of three modes. Each start goes through PrepareStart, which writes the
// nickname and clears the first-campaign save statics only once the name is accepted. The survival
// profile is then cleared or selected before ChangeScene.
bool NewGame::PrepareStart() {
  NicknameInput* input = _inputName.Get();
  if (!input || !input->ConfirmNickname()) return false;
  // Read after ConfirmNickname, which has put the trimmed name back into the field.
  PlayerController::NickName = input->Text();
  PlayerController::firstVersion = engine::Application::version;
  SoundManager::GetInstance()->PlayButtonClick();
  SaveSystem::lastState = nullptr;
  SaveSystem::loadState = nullptr;
  return true;
}

void NewGame::StartNewGame() {
  if (!PrepareStart()) return;
  DynamicSpawner::SetProfile(nullptr);
  ChangeScene(kBattleSceneIndex, false, 0);
  if (engine::GameObject* hidden = a.Get()) hidden->SetActive(false);
}

void NewGame::StartNewGame2() {
  if (!PrepareStart()) return;
  DynamicSpawner::SetProfile(nullptr);
  // The second campaign has its own loaded state, which PrepareStart does not clear.
  SaveSystem2::LoadedState = nullptr;
  ChangeScene(kCampaign2SceneIndex, false, 1);
}

void NewGame::NewSurvive(int difficulty) {
  if (!PrepareStart()) return;
  // A refused difficulty keeps the current scene, though the nickname is already handed over.
  if (!DynamicSpawner::SelectDifficulty(difficulty)) return;
  ChangeScene(kBattleSceneIndex, false, 0);
}

}  // namespace spacetd

// SaveMenu.
#include "frontend/SaveMenu.h"

#include "core/Campaign2Hub.h"

#include "core/SoundManager.h"
#include "frontend/LanguageManager.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextCase.h"

namespace spacetd {

// Runs the window in which the player names a save, starting each opening with no status and an
// empty, focused name field. Both save paths pass the typed name through one check and stop if it
// comes back empty. The first path then shows success or failure, and only success starts the
// delayed closing; the second hands the name to the campaign's controller and closes at once.
void SaveMenu::OnEnable() {
  ShowStatus("");
  if (engine::InputField* field = inputSaveName.Get()) {
    field->SetText("");
    field->ActivateInputField();
  }
}

void SaveMenu::Popup() {
  SoundManager::GetInstance()->PlayButtonClick();
  gameObject()->SetActive(true);
}

// A missing field counts as an empty name. The negative cue is played here, so callers only
// return; the ordinary click is left to them, after the check, so a refusal never plays both.
std::string SaveMenu::CheckedName() {
  engine::InputField* field = inputSaveName.Get();
  std::string name = engine::TextCase::Trim(field ? field->text() : std::string());
  if (name.empty()) SoundManager::GetInstance()->PlayNegative();
  return name;
}

void SaveMenu::SaveGame() {
  std::string name = CheckedName();
  if (name.empty()) return;
  SoundManager::GetInstance()->PlayButtonClick();
  if (!SaveSystem::PlayerSave(name)) {
    ShowStatus(LanguageManager::GameTexts().txtSaveFailed);
    return;
  }
  ShowStatus(LanguageManager::GameTexts().txtGameSaved);
  StartRoutine(CloseAfterConfirm());
}

// Empty text hides the label as well as clearing it, which is how OnEnable resets the window.
void SaveMenu::ShowStatus(const std::string& text) {
  engine::Text* status = textStatus.Get();
  if (!status) return;
  status->text = text;
  status->gameObject()->SetActive(!text.empty());
}

// Real time: the pause menu behind the window holds the game still.
engine::Routine SaveMenu::CloseAfterConfirm() {
  co_await engine::Wait::RealSeconds(kConfirmSeconds);
  gameObject()->SetActive(false);
}

// The second campaign's controller makes the named save (and writes its save file).
void SaveMenu::SaveGame2() {
  std::string name = CheckedName();
  if (name.empty()) return;
  SoundManager::GetInstance()->PlayButtonClick();
  if (Campaign2Hub* campaign = Campaign2Hub::Instance()) campaign->DoCustomSave(name);
  gameObject()->SetActive(false);
}

}  // namespace spacetd

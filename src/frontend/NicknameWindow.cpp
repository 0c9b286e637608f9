// NicknameWindow.
#include "frontend/NicknameWindow.h"

#include "core/SoundManager.h"
#include "frontend/NicknameInput.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

// Reports the window's outcome when it is disabled, by whatever route: OnEnable clears the flag,
// ButtonSave sets it, and OnDisable picks the event from it.
void NicknameWindow::OnEnable() { saved = false; }

void NicknameWindow::OnDisable() {
  if (saved)
    onSave.Invoke();
  else
    onClose.Invoke();
}

void NicknameWindow::ButtonSave() {
  NicknameInput* input = inputName.Get();
  if (!input || !input->ConfirmNickname()) return;
  // Must be set before SetActive(false) below, whose OnDisable reads it.
  saved = true;
  SoundManager::GetInstance()->PlayButtonClick();
  engine::PlayerPrefs::SetString(NicknameInput::kLastNicknameKey, input->Text());
  gameObject()->SetActive(false);
}

}  // namespace spacetd

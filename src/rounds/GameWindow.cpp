// GameWindow.
#include "rounds/GameWindow.h"

#include "core/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "rounds/PlayerUI.h"

namespace spacetd {

void GameWindow::OnEnable() {
  if (playClickSound)
    if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  PlayerUI::ShowRoundInfo(false);
}

// Only a window closed by itself gives the view back: one hidden with the whole HUD (a scene
// closing, the pause canvas taking over) leaves the view as the HUD's own state has it.
void GameWindow::OnDisable() {
  if (!gameObject()->activeSelf()) PlayerUI::ShowRoundInfo(true);
}

}  // namespace spacetd

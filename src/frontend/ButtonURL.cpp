// ButtonURL.
#include "frontend/ButtonURL.h"

#include "core/SoundManager.h"
#include "platform/engine/Application.h"

namespace spacetd {

// Plays the click sound, then hands _url to the platform to open.
void ButtonURL::ClickDiscord() {
  SoundManager::GetInstance()->PlayButtonClick();
  engine::Application::OpenURL(_url);
}

}  // namespace spacetd

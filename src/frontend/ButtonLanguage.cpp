// Language buttons.
#include "frontend/ButtonLanguage.h"

#include "core/SoundManager.h"
#include "frontend/LanguageManager.h"

namespace spacetd {

// Looks the language up once at start and keeps it in item, which OnClick uses both as the
// language to set and to choose the sound.
void ButtonLanguage::Start() {
  LanguageManager* manager = LanguageManager::GetInstance();
  item = manager->GetLanguageBySysName(language);
  engine::Text* caption = text.Get();
  // With no caption, item is already set, so the click still works.
  if (!item || !caption) return;
  const LanguageProfileMenu& menu = item->menuProfile;
  caption->text = menu.languageName;
  caption->fontSize = menu.buttonFontSize;
  caption->font = menu.font.empty() ? manager->defaultFont : menu.font;
}

void ButtonLanguage::OnClick() {
  SoundManager* sound = SoundManager::GetInstance();
  if (!item) {
    sound->PlayNegative();
    return;
  }
  sound->PlayButtonClick();
  LanguageManager::GetInstance()->SetLanguage(item->languageName());
}

}  // namespace spacetd

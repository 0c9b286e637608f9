// HUD captions.
#include "frontend/LocalizationGameCaption.h"

namespace spacetd {

// Adds the component before its field is set, so a fill in between finds a null field and changes
// nothing; the explicit Apply at the end then writes the caption in the current language.
LocalizationGameCaption* LocalizationGameCaption::Attach(engine::Text& text, std::string LanguageProfileGame::*field,
                                                         bool toUpper) {
  auto* caption = text.gameObject()->AddComponent<LocalizationGameCaption>();
  caption->field = field;
  caption->toUpper = toUpper;
  caption->Apply();
  return caption;
}

void LocalizationGameCaption::Fill(engine::Text& text, const LanguageItem& language) {
  if (!field) return;
  text.text = language.gameProfile.*field;
  if (toUpper && !text.text.empty()) text.text = ToUpper(text.text);
}

}  // namespace spacetd

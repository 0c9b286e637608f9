// Menu button labels.
#include "frontend/LocalizationMenu.h"

namespace spacetd {

// Sets the button size even when readText is off, so a label can follow the size and keep its
// text.
void LocalizationMenu::Fill(engine::Text& text, const LanguageItem& language) {
  if (applyButtonSize) text.fontSize = language.menuProfile.buttonFontSize;
  if (!readText) return;
  text.text = language.menuProfile.GetText(labelId);
  if (toUpper && !text.text.empty()) text.text = ToUpper(text.text);
}

}  // namespace spacetd

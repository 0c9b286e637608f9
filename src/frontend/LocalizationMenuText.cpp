// Menu text labels.
#include "frontend/LocalizationMenuText.h"

namespace spacetd {

// Size and text are independent here: with either flag off, that part of the element stays
// untouched.
void LocalizationMenuText::Fill(engine::Text& text, const LanguageItem& language) {
  if (applyTextSize) text.fontSize = language.menuProfile.textFontSize;
  if (readText) text.text = language.menuProfile.GetText(labelId);
}

}  // namespace spacetd

// Multiplayer labels.
#include "frontend/LocalizationForge.h"

namespace spacetd {

// Sets the font size before the None check, so a label can take the language's size yet keep its
// own text.
void LocalizationForge::Fill(engine::Text& text, const LanguageItem& language) {
  if (int size = SizeFor(textSize, language); size > 0) text.fontSize = size;
  if (readText == ELabelForge::None) return;
  text.text = language.forgeProfile.GetText(readText);
  if (toUpper && !text.text.empty()) text.text = ToUpper(text.text);
}

}  // namespace spacetd

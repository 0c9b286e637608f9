// In-game labels.
#include "frontend/LocalizationGame.h"

namespace spacetd {

// Applies the button part, then the text part, so with both on the second overwrites the first;
// with labelText None the button's text stays, under the text size if applyTextSize is set.
void LocalizationGame::Fill(engine::Text& text, const LanguageItem& language) {
  const LanguageProfileGame& game = language.gameProfile;
  if (readButtonText) {
    text.text = game.GetText(labelButton);
    if (applyButtonSize) text.fontSize = game.buttonFontSize;
  }
  if (!readText) return;
  if (labelText != ELabelGameText::None) text.text = game.GetText(labelText);
  if (!applyTextSize) return;
  text.fontSize = useMidSize ? game.midFontSize() : useSmallSize ? game.textSmallFontSize : game.textFontSize;
}

}  // namespace spacetd

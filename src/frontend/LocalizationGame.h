// LocalizationGame: an in-game label in the current language: a button text, a text, or both
// (the text read after the button text wins).
#pragma once
#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationGame : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationGame)
 public:
  bool useTitleFont = false;
  bool readButtonText = false;
  /// The game profile's button size, when the button text is read.
  bool applyButtonSize = true;
  ELabelGame labelButton = ELabelGame::butMenu;
  bool readText = false;
  /// A text size, when the text is read: the mid size, else the small size, else the text size.
  bool applyTextSize = true;
  bool useMidSize = false;
  bool useSmallSize = false;
  /// None keeps the element's own text (the size still applies).
  ELabelGameText labelText = ELabelGameText::None;

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return useTitleFont; }
};

}  // namespace spacetd

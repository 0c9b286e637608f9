// LocalizationGameCaption: a caption of the battle HUD taken from any text of the game profile,
// for captions that have no label number. The element keeps its own size, which the HUD's
// layout is drawn for.
#pragma once
#include <string>

#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationGameCaption : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationGameCaption)
 public:
  /// The text shown; null shows nothing new (the element keeps its text).
  std::string LanguageProfileGame::*field = nullptr;
  bool toUpper = false;
  bool useTitleFont = false;

  /// Puts a caption on the text element `text` and fills it at once when a language is chosen.
  static LocalizationGameCaption* Attach(engine::Text& text, std::string LanguageProfileGame::*field,
                                         bool toUpper = false);

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return useTitleFont; }
};

}  // namespace spacetd

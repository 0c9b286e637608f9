// LocalizationMenu: a main-menu button label in the current language.
#pragma once
#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationMenu : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationMenu)
 public:
  bool useTitleFont = false;
  /// The menu profile's button size.
  bool applyButtonSize = true;
  bool readText = true;
  bool toUpper = false;
  ELabelMenu labelId = ELabelMenu::butNewGame;

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return useTitleFont; }
};

}  // namespace spacetd

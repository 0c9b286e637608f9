// LocalizationMenuText: a main-menu or settings text label in the current language.
#pragma once
#include <string>

#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationMenuText : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationMenuText)
 public:
  /// The newest published version the new-version notice knows of, shown after titleNewUpdate.
  static inline std::string newestVersion;

  bool useTitleFont = false;
  /// The menu profile's text size.
  bool applyTextSize = true;
  bool readText = true;
  ELabelMenuText labelId = ELabelMenuText::titleLoadGame;

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return useTitleFont; }
};

}  // namespace spacetd

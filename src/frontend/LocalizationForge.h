// LocalizationForge: a multiplayer, rate-prompt or privacy label in the current language.
#pragma once
#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationForge : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationForge)
 public:
  bool applyTitleFont = false;
  bool toUpper = false;
  ETextSize textSize = ETextSize::None;
  /// None keeps the element's own text.
  ELabelForge readText = ELabelForge::None;

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return applyTitleFont; }
};

}  // namespace spacetd

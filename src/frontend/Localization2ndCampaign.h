// Localization2ndCampaign: a label of the second campaign's ship editor in the current language.
#pragma once
#include "frontend/LocalizedLabel.h"

namespace spacetd {

class Localization2ndCampaign : public LocalizedLabel {
  ENGINE_COMPONENT(Localization2ndCampaign)
 public:
  bool applyTitleFont = false;
  ETextSize textSize = ETextSize::None;
  /// None keeps the element's own text.
  ELabelC2 readText = ELabelC2::None;
  /// The text component found when the label woke: Text, or None (the label is then off). The
  /// game's Text draws rich text itself, so ProText is never found.
  ETextType textType = ETextType::None;

  void Awake() override;

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return applyTitleFont; }
};

}  // namespace spacetd

// Second-campaign labels.
#include "frontend/Localization2ndCampaign.h"

namespace spacetd {

// Fills a second-campaign label with the current language's size and text; the base Awake runs
// before text() is asked for the component.
void Localization2ndCampaign::Awake() {
  LocalizedLabel::Awake();
  textType = text() ? ETextType::Text : ETextType::None;
}

void Localization2ndCampaign::Fill(engine::Text& text, const LanguageItem& language) {
  // A size of 0 or less keeps the element's own font size.
  if (int size = SizeFor(textSize, language); size > 0) text.fontSize = size;
  if (readText != ELabelC2::None) text.text = language.campaign2.GetText(readText);
}

}  // namespace spacetd

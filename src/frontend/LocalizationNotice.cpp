// Notice captions and messages.
#include "frontend/LocalizationNotice.h"

#include "frontend/LanguageManager.h"

namespace spacetd {

// Turns entries of the notices profile into captions or plain strings, each entry chosen by a
// member pointer. Attach creates a component that is refilled when the language changes, while
// Text and ModuleName return a string fixed in the language current at the call. Fill and Text
// replace the first "{0}" and leave a second one as it is.
LocalizationNotice* LocalizationNotice::Attach(engine::Text& text, std::string LanguageProfileNotices::*field, bool toUpper) {
  auto* caption = text.gameObject()->AddComponent<LocalizationNotice>();
  caption->field = field;
  caption->toUpper = toUpper;
  caption->Apply();
  return caption;
}

LocalizationNotice* LocalizationNotice::Attach(engine::Text& text, std::string LanguageProfileNotices::*field,
                                               const std::string& argument) {
  auto* caption = text.gameObject()->AddComponent<LocalizationNotice>();
  caption->field = field;
  caption->argument = argument;
  caption->Apply();
  return caption;
}

std::string LocalizationNotice::Text(std::string LanguageProfileNotices::*field, const std::string& argument) {
  std::string text = LanguageManager::NoticeTexts().*field;
  if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, argument);
  return text;
}

std::string LocalizationNotice::ModuleName(const std::string& catalogueName) {
  // For "Hold10" this is 4, giving kind "Hold" and number "10". With no non-digit in the name,
  // npos + 1 wraps to 0, so kind is empty and the name is returned unchanged.
  const size_t digits = catalogueName.find_last_not_of("0123456789") + 1;
  const std::string kind = catalogueName.substr(0, digits), number = catalogueName.substr(digits);
  const LanguageProfileNotices& texts = LanguageManager::NoticeTexts();
  const std::string* word = kind == "Bow" ? &texts.txtModuleBow : kind == "Hold" ? &texts.txtModuleHold
                          : kind == "Engine" ? &texts.txtModuleEngine : nullptr;
  if (!word) return catalogueName;
  return number.empty() ? *word : *word + " " + number;
}

void LocalizationNotice::Fill(engine::Text& text, const LanguageItem& language) {
  if (!field) return;
  text.text = language.noticesProfile.*field;
  // Done before the upper-casing, so the argument is upper-cased too; an empty argument just
  // removes the marker.
  if (size_t at = text.text.find("{0}"); at != std::string::npos) text.text.replace(at, 3, argument);
  if (toUpper && !text.text.empty()) text.text = ToUpper(text.text);
}

}  // namespace spacetd

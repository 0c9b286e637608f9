// LocalizationNotice: a caption or message taken from the notices profile (the desktop help,
// the answers to actions that cannot be done, captions without a label number). The element keeps
// its own size and font size, which its window is drawn for.
#pragma once
#include <string>

#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationNotice : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationNotice)
 public:
  /// The text shown; null shows nothing new (the element keeps its text).
  std::string LanguageProfileNotices::*field = nullptr;
  bool toUpper = false;
  /// What fills the text's "{0}" (a slot's number).
  std::string argument;

  /// Puts the caption on `text` and fills it at once when a language is chosen.
  static LocalizationNotice* Attach(engine::Text& text, std::string LanguageProfileNotices::*field, bool toUpper = false);
  /// The same, with "{0}" filled by `argument`.
  static LocalizationNotice* Attach(engine::Text& text, std::string LanguageProfileNotices::*field,
                                    const std::string& argument);
  /// The current language's text, with "{0}" replaced by `argument` when it has one.
  static std::string Text(std::string LanguageProfileNotices::*field, const std::string& argument = {});
  /// A second-campaign module as the player reads it: "Hold10" is "Hold 10" in the current
  /// language's word for a hold; a name of another kind stays as it is.
  static std::string ModuleName(const std::string& catalogueName);

 protected:
  void Fill(engine::Text& text, const LanguageItem& language) override;
  bool TitleFont() const override { return false; }
};

}  // namespace spacetd

// LocalizedLabel: the base of the label components that fill a text element with the current
// language's text, font and size. A label takes its element's Text when it wakes (without one it
// switches itself off), fills it whenever it is enabled and on every language change while it
// is enabled; a label that was off during a change catches up when it is enabled again.
#pragma once
#include <string>

#include "frontend/LanguageItem.h"
#include "frontend/LanguageLabels.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace spacetd {

class LocalizedLabel : public engine::Component {
 public:
  LocalizedLabel() = default;
  LocalizedLabel(const LocalizedLabel& other) : engine::Component(other) {}
  ~LocalizedLabel() override;

  /// Fills the text from the current language now; nothing before a language is chosen.
  void Apply();

  /// Upper case of Latin, Latin-1 and Cyrillic letters in UTF-8 text; other characters stay.
  static std::string ToUpper(const std::string& text);
  /// The size of a language for `size`, or 0 for ETextSize::None (size unchanged).
  static int SizeFor(ETextSize size, const LanguageItem& language);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// Sets size and text on `text` for `language`; the font is already set.
  virtual void Fill(engine::Text& text, const LanguageItem& language) = 0;
  /// Whether the font is the title font.
  virtual bool TitleFont() const = 0;
  /// Whether the label sets the font at all.
  virtual bool SetsFont() const { return true; }

  engine::Text* text() const { return text_.Get(); }

 private:
  engine::Ref<engine::Text> text_;
  bool subscribed_ = false;
};

}  // namespace spacetd

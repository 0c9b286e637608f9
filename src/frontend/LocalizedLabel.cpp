// The shared lifecycle of localised labels.
#include "frontend/LocalizedLabel.h"

#include "frontend/LanguageManager.h"
#include "platform/ui/Utf8.h"

namespace spacetd {

// Ties a label to the language-change event and does the part of a fill that all labels share.
// OnEnable subscribes and calls Apply, which sets the font and hands over to the subclass's Fill;
// OnDisable unsubscribes. The destructor does so too, because the subscribed lambda holds a raw
// this.
LocalizedLabel::~LocalizedLabel() {
  if (subscribed_) LanguageManager::OnLanguageChanged.UnsubscribeOwner(this);
}

void LocalizedLabel::Awake() {
  text_ = GetComponent<engine::Text>();
  if (!text_.Get()) SetEnabled(false);
}

void LocalizedLabel::OnEnable() {
  if (!subscribed_) {
    LanguageManager::OnLanguageChanged.Subscribe([this] { Apply(); }, this);
    subscribed_ = true;
  }
  Apply();
}

void LocalizedLabel::OnDisable() {
  LanguageManager::OnLanguageChanged.UnsubscribeOwner(this);
  subscribed_ = false;
}

void LocalizedLabel::Apply() {
  // The shared_ptr copy keeps this language alive through Fill, even if currentLanguage is
  // replaced meanwhile.
  const std::shared_ptr<const LanguageItem> language = LanguageManager::currentLanguage;
  engine::Text* label = text_.Get();
  if (!language || !label) return;
  if (SetsFont()) label->font = LanguageManager::FontFor(TitleFont());
  Fill(*label, *language);
}

int LocalizedLabel::SizeFor(ETextSize size, const LanguageItem& language) {
  switch (size) {
    case ETextSize::ButtonSize: return language.menuProfile.buttonFontSize;
    case ETextSize::NormalSize: return language.gameProfile.textFontSize;
    case ETextSize::LessSize: return language.gameProfile.midFontSize();
    case ETextSize::SmallSize: return language.gameProfile.textSmallFontSize;
    case ETextSize::None: break;
  }
  return 0;
}

namespace {
char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  // Latin-1 letters à..þ except ÷; ÿ and ß have no single upper case here.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // Cyrillic а..я, then ѐ..џ.
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  // These letters sit 80 above their capitals, not 32: 0x451 (ё) becomes 0x401 (Ё).
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}
}  // namespace

// Next moves offset past a whole code point, so multi-byte letters are converted as one character
// and not byte by byte.
std::string LocalizedLabel::ToUpper(const std::string& text) {
  std::string upper;
  upper.reserve(text.size());
  size_t offset = 0;
  while (offset < text.size()) engine::Utf8::Append(upper, UpperOf(engine::Utf8::Next(text, offset)));
  return upper;
}

}  // namespace spacetd

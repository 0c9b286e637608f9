// NicknameInput.
#include "frontend/NicknameInput.h"

#include "core/SoundManager.h"
#include "frontend/LanguageManager.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/NoticeLine.h"
#include "frontend/Wordfilter.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextCase.h"
#include "platform/ui/Utf8.h"

namespace spacetd {

// Fills, checks and stores the nickname in an input field. ConfirmNickname trims the field's text
// and passes it to Check; a refusal goes to Flash and Say, while a good name is saved and written
// back. Text returns the field as it stands, so callers read it after a successful confirm to get
// the trimmed name.
std::string NicknameInput::Text() const {
  engine::InputField* field = _input.Get();
  return field ? field->text() : std::string();
}

void NicknameInput::OnEnable() {
  if (engine::InputField* field = _input.Get())
    field->SetTextWithoutNotify(engine::PlayerPrefs::GetString(kLastNicknameKey, ""));
  if (engine::Image* flash = _flashObject.Get()) flash->gameObject()->SetActive(false);
}

// Expects text that is already trimmed: a name of blanks alone would otherwise not count as empty.
// The first failing test decides the reason, so an overlong name is never put to the word filter.
NicknameInput::ERejection NicknameInput::Check(const std::string& trimmed) const {
  if (trimmed.empty()) return ERejection::Empty;
  // Characters as a player counts them: "Дмитрий" is seven, not fourteen bytes.
  if (engine::Utf8::CodePointCount(trimmed) > kMaxLength) return ERejection::TooLong;
  // Without a filter the word test is skipped and the name passes.
  if (const Wordfilter* filter = _filter.Get(); filter && filter->HasBadWord(trimmed)) return ERejection::BadWord;
  return ERejection::None;
}

bool NicknameInput::ConfirmNickname() {
  const std::string trimmed = engine::TextCase::Trim(Text());
  const ERejection why = Check(trimmed);
  switch (why) {
    case ERejection::Empty:
      Flash(_flashEmptyColor);
      Say(why);
      return false;
    case ERejection::TooLong:
    case ERejection::BadWord:
      Flash(_flashSwearColor);
      Say(why);
      return false;
    case ERejection::None:
      break;
  }
  engine::PlayerPrefs::SetString(kLastNicknameKey, trimmed);
  // A field holding "  Ann " now reads "Ann", which is what a later Text() hands on.
  if (engine::InputField* field = _input.Get()) field->SetTextWithoutNotify(trimmed);
  return true;
}

void NicknameInput::Say(ERejection why) {
  NoticeLine* line = notice.Get();
  if (!line) return;
  if (why == ERejection::BadWord) {
    line->Show(LanguageManager::MenuTexts().txtCensored);
    return;
  }
  // Only the two length refusals get here; a censored name took its text from the menu texts
  // above.
  line->Show(LocalizationNotice::Text(why == ERejection::Empty ? &LanguageProfileNotices::txtNameEmpty
                                                               : &LanguageProfileNotices::txtNameTooLong));
}

// Switching the image off and on restarts its flash animation.
void NicknameInput::Flash(const engine::Color& color) {
  engine::Image* flash = _flashObject.Get();
  // Without a flash image the refusal sound is skipped too, but ConfirmNickname still calls Say.
  if (!flash) return;
  SoundManager::GetInstance()->PlayNegative();
  flash->color = color;
  flash->gameObject()->SetActive(false);
  flash->gameObject()->SetActive(true);
}

}  // namespace spacetd

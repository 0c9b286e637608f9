// InputField: focus, validation and editing from typed text.
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace engine {

namespace {
// Filters every character through Validate, which accepts, recases or refuses it against the text
// before it, whether the text is assigned from code or typed. Assign builds a filtered copy and
// swaps it in; Update edits text_ in place while focused_ is set. Selection starts editing, and
// submit, Escape, deselection, disabling or loss of interactability end it through EndEdit. After
// a change the label is refreshed before onValueChanged is raised, so handlers find both in step.
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Non-ASCII letters (Cyrillic names, say) count as letters; we do not carry Unicode tables.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0xC0; }
char32_t LastChar(const std::string& text) {
  if (text.empty()) return 0;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: for a final "é" (C3 A9)
  // it moves from A9 to C3 and decodes there.
  size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return Utf8::Next(text, at);
}
}  // namespace

char32_t InputField::Validate(const std::string& text, char32_t c) const {
  // Control characters are refused for every content type, so Update has to handle backspace and
  // newline before calling this.
  if (c < 0x20 || c == 0x7F) return 0;
  switch (contentType) {
    case EContentType::Standard:
    case EContentType::Password:
      return c;
    case EContentType::IntegerNumber:
      // A minus passes only as the first character: "-5" stays whole, while "5-3" becomes "53".
      return IsDigit(c) || (c == U'-' && text.empty()) ? c : 0;
    case EContentType::DecimalNumber:
      if (IsDigit(c) || (c == U'-' && text.empty())) return c;
      return c == U'.' && text.find('.') == std::string::npos ? c : 0;
    case EContentType::Alphanumeric:
      return IsAsciiLetter(c) || IsDigit(c) ? c : 0;
    case EContentType::Name: {
      // Case follows the previous character: "mARY" becomes "Mary", and "o'NEIL" becomes "O'Neil"
      // because a letter right after an apostrophe keeps its case. Only ASCII letters are recased.
      char32_t last = LastChar(text);
      if (c == U' ') return !text.empty() && last != U' ' && last != U'\'' ? c : 0;
      if (c == U'\'') return IsLetter(last) && text.find('\'') == std::string::npos ? c : 0;
      if (!IsLetter(c)) return 0;
      bool wordStart = text.empty() || last == U' ';
      if (wordStart && c >= U'a' && c <= U'z') return c - U'a' + U'A';
      if (!wordStart && last != U'\'' && c >= U'A' && c <= U'Z') return c - U'A' + U'a';
      return c;
    }
  }
  return 0;
}

// Counts code points, not bytes, so an accented letter uses one place. Zero or a negative limit
// means no limit.
bool InputField::AtLimit() const {
  return characterLimit > 0 && Utf8::CodePointCount(text_) >= static_cast<size_t>(characterLimit);
}

void InputField::Assign(const std::string& value, bool notify) {
  std::string clean;
  for (size_t offset = 0; offset < value.size();) {
    // Each character is judged against what has been kept so far, and refused ones use up no room:
    // with IntegerNumber and a limit of 3, "1a2b34" gives "123".
    char32_t c = Validate(clean, Utf8::Next(value, offset));
    if (!c) continue;
    if (characterLimit > 0 && Utf8::CodePointCount(clean) >= static_cast<size_t>(characterLimit)) break;
    Utf8::Append(clean, c);
  }
  // An assignment that filters down to the present text raises no event, even with notify set.
  if (clean == text_) return;
  text_ = std::move(clean);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.Get())
    label->text = contentType == EContentType::Password ? std::string(Utf8::CodePointCount(text_), '*') : text_;
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  // The focus test also protects originalText_: a second activation during editing would otherwise
  // replace the text Escape returns to.
  if (focused_ || readOnly || !IsInteractable()) return;
  focused_ = true;
  originalText_ = text_;
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool submit) {
  if (!focused_) return;
  // Cleared before the events, so a handler or a deselection that comes back into EndEdit returns
  // at once and onEndEdit is raised once per edit.
  focused_ = false;
  if (submit) onSubmit.Invoke(text_);
  onEndEdit.Invoke(text_);
  // The selection is dropped only if it is still this object and no selection change is under way;
  // a handler may have moved it already.
  if (EventSystem* system = EventSystem::current();
      system && !system->alreadySelecting() && system->currentSelectedGameObject() == gameObject())
    system->SetSelectedGameObject(nullptr);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  EndEdit(false);
  Selectable::OnDisable();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  EndEdit(false);
  Selectable::OnDeselect();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    EndEdit(false);
    return;
  }
  if (Input::GetKeyDown(EKeyCode::Escape)) {
    // Restored before EndEdit so that onEndEdit carries the original text. Anything typed in the
    // same frame is ignored.
    SetText(originalText_);
    EndEdit(false);
    return;
  }
  const std::string& typed = Input::inputString();
  // Several characters in one frame share a single label refresh and a single onValueChanged.
  bool changed = false;
  for (size_t offset = 0; offset < typed.size();) {
    char32_t c = Utf8::Next(typed, offset);
    if (c == U'\b') {
      changed = changed || !text_.empty();
      Utf8::PopBack(text_);
    } else if (c == U'\n' || c == U'\r') {
      // Pending edits are announced before onSubmit. Characters after the newline in this frame
      // are dropped.
      if (changed) {
        UpdateLabel();
        onValueChanged.Invoke(text_);
      }
      EndEdit(true);
      return;
    } else if (char32_t accepted = Validate(text_, c); accepted && !AtLimit()) {
      Utf8::Append(text_, accepted);
      changed = true;
    }
  }
  if (!changed) return;
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

}  // namespace engine

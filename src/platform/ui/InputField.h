// InputField: a one-line text entry; focused by a click, fed by Input's typed text.
//
// While focused it reads Input::inputString each frame: printable characters are checked
// against the content type and the character limit and appended, '\b' removes the last
// character, '\n' submits (onSubmit, then onEndEdit) and ends editing. Escape ends editing with
// the text put back as it was when editing began. Clicking elsewhere ends editing too
// (onEndEdit). Editing always happens at the end of the text.
#pragma once
#include <string>

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Text;

class InputField : public Selectable {
  ENGINE_COMPONENT(InputField)
 public:
  enum class EContentType {
    Standard,      ///< any printable character
    IntegerNumber, ///< digits, and a minus sign first
    DecimalNumber, ///< digits, one point, a minus sign first
    Alphanumeric,  ///< ASCII letters and digits
    Name,          ///< letters, single spaces and one apostrophe; words start upper case
    Password,      ///< anything, shown as '*'
  };

  /// The label showing the text (and, for passwords, its mask).
  Ref<Text> textComponent;
  /// Shown while the text is empty.
  Ref<Graphic> placeholder;
  /// Characters (code points) allowed; 0 for no limit.
  int characterLimit = 0;
  EContentType contentType = EContentType::Standard;
  bool readOnly = false;
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  Event<std::string> onSubmit;

  const std::string& text() const { return text_; }
  /// Applies the content type and the limit; raises onValueChanged on a change.
  void SetText(const std::string& value) { Assign(value, true); }
  void SetTextWithoutNotify(const std::string& value) { Assign(value, false); }
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  /// Ends editing (raising onEndEdit) when focused.
  void DeactivateInputField();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnSelect() override;
  void OnDeselect() override;

 private:
  void Assign(const std::string& value, bool notify);
  /// The character to insert after `text` (possibly changed, e.g. to upper case), or 0 to refuse it.
  char32_t Validate(const std::string& text, char32_t c) const;
  bool AtLimit() const;
  void UpdateLabel();
  void EndEdit(bool submit);

  std::string text_;
  std::string originalText_;
  bool focused_ = false;
};

}  // namespace engine

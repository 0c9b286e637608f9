// ButtonLanguage: a button that chooses one language, captioned with that language's own name.
#pragma once
#include <memory>

#include "frontend/LanguageItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ButtonLanguage : public engine::Component {
  ENGINE_COMPONENT(ButtonLanguage)
 public:
  /// The system-language value of the language the button chooses.
  int language = 10;
  /// The button's caption.
  engine::Ref<engine::Text> text;
  /// The language found for `language`; none when the game does not have it.
  std::shared_ptr<const LanguageItem> item;

  /// Finds the language and captions the button with its name, its font (or the manager's
  /// default font) and its menu button size; without a language the button stays as it is.
  void Start() override;
  /// Bind to the button: the click cue and the language, or the refusal cue without one.
  void OnClick();
};

}  // namespace spacetd

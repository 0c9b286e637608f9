// SaveMenu: the save window of a game scene. A manual save takes the typed name, trimmed; an
// empty name is refused with the negative cue and nothing is written. A save answers in the
// window: "Game saved" and the window closes a moment later, or the failure, and it stays open.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include "platform/engine/Routine.h"

namespace engine {
class InputField;
class Text;
}

namespace spacetd {

class SaveMenu : public engine::Component {
  ENGINE_COMPONENT(SaveMenu)
 public:
  engine::Ref<engine::InputField> inputSaveName;
  /// The answer to a save; hidden until one is made.
  engine::Ref<engine::Text> textStatus;
  /// Real seconds the confirmation stays before the window closes.
  static constexpr float kConfirmSeconds = 1.2f;

  void OnEnable() override;
  /// Shows the window.
  void Popup();
  /// Saves the first campaign or survival under the typed name and answers in the window.
  void SaveGame();
  /// Saves the second campaign under the typed name and closes the window.
  void SaveGame2();

 private:
  /// The trimmed name, or empty after the refusal cue.
  std::string CheckedName();
  void ShowStatus(const std::string& text);
  engine::Routine CloseAfterConfirm();
};

}  // namespace spacetd

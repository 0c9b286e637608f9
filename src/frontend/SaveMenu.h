// SaveMenu: the save window of a game scene. A manual save takes the typed name, trimmed; an
// empty name is refused with the negative cue and nothing is written.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class InputField;
}

namespace spacetd {

class SaveMenu : public engine::Component {
  ENGINE_COMPONENT(SaveMenu)
 public:
  engine::Ref<engine::InputField> inputSaveName;

  void OnEnable() override;
  /// Shows the window.
  void Popup();
  /// Saves the first campaign or survival under the typed name; the window stays open.
  void SaveGame();
  /// Saves the second campaign under the typed name and closes the window.
  void SaveGame2();

 private:
  /// The trimmed name, or empty after the refusal cue.
  std::string CheckedName();
};

}  // namespace spacetd

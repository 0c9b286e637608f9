// NewGame: the new-game window. Each start checks the nickname first, hands it to the scene hub,
// forgets any save to load and enters the mode's scene through the loading screen.
#pragma once
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class NicknameInput;

class NewGame : public engine::Component {
  ENGINE_COMPONENT(NewGame)
 public:
  engine::Ref<NicknameInput> _inputName;
  /// Hidden when a first-campaign game starts.
  engine::Ref<engine::GameObject> a;

  /// A new first campaign.
  void StartNewGame();
  /// A new second campaign.
  void StartNewGame2();
  /// A new survival game at that difficulty.
  /// Survival at the listed difficulty (0 Easy, 1 Medium, 2 Hard).
  void NewSurvive(int difficulty);

 private:
  /// The nickname check and the hand-over every start begins with; false stops the start.
  bool PrepareStart();
};

}  // namespace spacetd

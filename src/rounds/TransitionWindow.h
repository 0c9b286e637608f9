// TransitionWindow: the window with a level's story message, shown when a level starts and when
// it is finished. Closing a finish message moves the scene to the next level's look; closing a
// start message checks for newly unlocked items and brings back the round-time view. Story
// messages of the level's events pause the game while they are open.
#pragma once
#include "platform/engine/GameObject.h"
#include "frontend/LocalizedTransition.h"
#include "platform/ui/Text.h"

namespace spacetd {

class FadeToLevel;

class TransitionWindow : public engine::Component {
  ENGINE_COMPONENT(TransitionWindow)
 public:
  engine::Ref<FadeToLevel> fader;
  engine::Ref<engine::Text> textMessage;
  /// The message is not a level's finish message.
  bool startMessage = true;
  /// This window stopped the game's time (a story message).
  bool isPaused = false;

  /// Shows the level's start or finish message; an index past the last level shows nothing and
  /// brings the round-time view back.
  void Activate(bool startMessage, int levelIndex);
  /// Shows a story message; the game stands still until it is closed.
  void Popup(const LocalizedTransition& message);
  void SetPause(bool paused);
  /// Bound to the window's close button.
  void Close() { gameObject()->SetActive(false); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd

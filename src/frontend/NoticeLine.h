// NoticeLine: a line of a window that answers an action which did nothing visible (Continue with
// no save, a name that cannot be taken, Apply): it shows the text for a few seconds of real time,
// so it also reads while the game is paused, then hides again.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class NoticeLine : public engine::Component {
  ENGINE_COMPONENT(NoticeLine)
 public:
  engine::Ref<engine::Text> text;
  float seconds = 4;

  /// Shows the text (on the line's own object) and restarts its time.
  void Show(const std::string& message);
  void Hide();
  bool shown() const;

  void Update() override;

 private:
  double hideAt_ = 0;
};

}  // namespace spacetd

// NoticeLine: a few seconds of answer under a window's buttons.
#include "frontend/NoticeLine.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Shows a message until a deadline on the real-time clock, which Update compares each frame.
// Showing again replaces both text and deadline: at 10 s with the default 4 seconds, the line
// hides at 14 s.
void NoticeLine::Show(const std::string& message) {
  engine::Text* label = text.Get();
  if (!label) return;
  label->text = message;
  label->gameObject()->SetActive(true);
  hideAt_ = engine::Time::realtimeSinceStartup() + seconds;
  engine::Log::Info("Notice: " + message);
}

void NoticeLine::Hide() {
  if (engine::Text* label = text.Get()) label->gameObject()->SetActive(false);
}

bool NoticeLine::shown() const {
  const engine::Text* label = text.Get();
  // Also false while a parent of the label is inactive.
  return label && label->gameObject()->activeInHierarchy();
}

void NoticeLine::Update() {
  if (shown() && engine::Time::realtimeSinceStartup() >= hideAt_) Hide();
}

}  // namespace spacetd

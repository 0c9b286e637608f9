// InputInjector: queues events for the next frame.
#include "platform/input/InputInjector.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"

namespace engine {

using namespace input_detail;

namespace {
// Turns input calls into records on the shared queue that Input drains at the start of the next
// frame. Events go through Queue, which joins the frame loop first so that something will read the
// queue, drops records whose target is out of range with a warning, and appends the rest in call
// order. Nothing here changes what the game reads in the current frame.
void Queue(QueuedEvent event) {
  Input::Install();
  if (!ValidEventTarget(event)) {
    Log::Warning("InputInjector: ignored an event for finger, button or key " + std::to_string(event.id));
    return;
  }
  Get().queue.push_back(std::move(event));
}
}  // namespace

void InputInjector::PointerDown(int fingerId, Vector2 position) { Queue({EEventKind::PointerDown, fingerId, position, {}}); }
void InputInjector::PointerMove(int fingerId, Vector2 position) { Queue({EEventKind::PointerMove, fingerId, position, {}}); }
void InputInjector::PointerUp(int fingerId, Vector2 position) { Queue({EEventKind::PointerUp, fingerId, position, {}}); }
// The caller gives no position for a cancel, so the zeros are filler and not a place on the
// screen.
void InputInjector::PointerCancel(int fingerId) { Queue({EEventKind::PointerCancel, fingerId, {0.0f, 0.0f}, {}}); }
void InputInjector::MouseMove(Vector2 position) { Queue({EEventKind::MouseMove, 0, position, {}}); }
void InputInjector::MouseDown(int button) { Queue({EEventKind::MouseDown, button, {0.0f, 0.0f}, {}}); }
void InputInjector::MouseUp(int button) { Queue({EEventKind::MouseUp, button, {0.0f, 0.0f}, {}}); }
void InputInjector::Scroll(Vector2 delta) { Queue({EEventKind::Scroll, 0, delta, {}}); }
void InputInjector::KeyDown(EKeyCode key) { Queue({EEventKind::KeyDown, static_cast<int>(key), {0.0f, 0.0f}, {}}); }
void InputInjector::KeyUp(EKeyCode key) { Queue({EEventKind::KeyUp, static_cast<int>(key), {0.0f, 0.0f}, {}}); }
// The text is copied into an owned string because the caller's buffer may be gone before the next
// frame reads it.
void InputInjector::Text(std::string_view utf8) {
  if (!utf8.empty()) Queue({EEventKind::Text, 0, {0.0f, 0.0f}, std::string(utf8)});
}
void InputInjector::ReleaseAll() { Queue({EEventKind::ReleaseAll, 0, {0.0f, 0.0f}, {}}); }

size_t InputInjector::pendingCount() {
  Input::Install();
  return Get().queue.size();
}

}  // namespace engine

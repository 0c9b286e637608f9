// Input: the per-frame state machine of fingers, buttons and keys.
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/input/InputState.h"

namespace engine {

// When false, Derive stops after the first finger, so the game sees one touch at most, while the
// finger list still tracks them all.
bool Input::multiTouchEnabled = true;
// Works both ways: the first finger drives mouse button 0, and with no finger down, button 0
// produces a touch with id 0.
bool Input::simulateMouseWithTouches = true;

namespace input_detail {

State& Get() {
  static State state;
  return state;
}

namespace {

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtonCount; }
bool ValidKey(int key) { return key > 0 && key < kKeyCodeCount; }

// The pointer goes into the finger vector, so it holds only until the next push_back or erase.
Finger* FindFinger(State& s, int id) {
  for (Finger& f : s.fingers)
    if (f.id == id) return &f;
  return nullptr;
}

bool Released(const Finger& f) { return f.phase == ETouchPhase::Ended || f.phase == ETouchPhase::Canceled; }

void MoveFinger(Finger& f, Vector2 position) {
  // A finger that went down this frame reports Began with no delta wherever it slid to.
  if (f.phase != ETouchPhase::Began) {
    // Moves within one frame add up: from x 10 to 14 and then to 20 gives a delta of 10, with the
    // phase Moved.
    f.delta += position - f.position;
    if (position != f.position) f.phase = ETouchPhase::Moved;
  }
  f.position = position;
}

// Runs for each applied KeyDown, even when the key is already held, so a repeated press adds its
// character again without a new down edge.
void AppendKeyText(State& s, EKeyCode key) {
  if (key == EKeyCode::Backspace) s.text += '\b';
  if (key == EKeyCode::Return || key == EKeyCode::KeypadEnter) s.text += '\n';
}

// Applies one event to this frame; false when it must wait for the next frame because it would
// undo a press or release already made this frame.
bool Apply(State& s, const QueuedEvent& e) {
  switch (e.kind) {
    case EEventKind::PointerDown: {
      Finger* f = FindFinger(s, e.id);
      // A finger lifted this frame still occupies its id until RetireLastFrame erases it, so a new
      // press with the same id waits for the next frame.
      if (f && Released(*f)) return false;
      s.lastPointerMouse = false;
      if (f)
        MoveFinger(*f, e.position);
      else
        s.fingers.push_back({e.id, ETouchPhase::Began, e.position, {0.0f, 0.0f}});
      return true;
    }
    case EEventKind::PointerMove:
      // A move for an unknown or lifted finger is dropped but still counts as applied; returning
      // false would hold up the queue behind it.
      if (Finger* f = FindFinger(s, e.id); f && !Released(*f)) MoveFinger(*f, e.position);
      return true;
    case EEventKind::PointerUp:
    case EEventKind::PointerCancel: {
      Finger* f = FindFinger(s, e.id);
      if (!f || Released(*f)) return true;
      // A quick tap whose press and release arrive together is spread over two frames, Began and
      // then Ended, so the game sees both.
      if (f->phase == ETouchPhase::Began) return false;
      // A cancel carries no position into the finger: it keeps the last one it had.
      if (e.kind == EEventKind::PointerUp) {
        f->delta += e.position - f->position;
        f->position = e.position;
      }
      f->phase = e.kind == EEventKind::PointerUp ? ETouchPhase::Ended : ETouchPhase::Canceled;
      return true;
    }
    case EEventKind::MouseMove:
      s.lastPointerMouse = true;
      s.realMouse.delta += e.position - s.realMouse.position;
      s.realMouse.position = e.position;
      s.realMouse.present = true;
      return true;
    case EEventKind::MouseDown: {
      // The id indexes the button arrays unchecked, so the event must already satisfy
      // ValidEventTarget; the key cases below rely on the same.
      auto b = static_cast<size_t>(e.id);
      if (s.realMouse.up[b]) return false;
      s.realMouse.present = true;
      s.lastPointerMouse = true;
      if (!s.realMouse.held[b]) s.realMouse.held[b] = s.realMouse.down[b] = true;
      return true;
    }
    case EEventKind::MouseUp: {
      auto b = static_cast<size_t>(e.id);
      if (s.realMouse.down[b]) return false;
      // A release with no press before it is consumed without raising an up edge.
      if (s.realMouse.held[b]) {
        s.realMouse.held[b] = false;
        s.realMouse.up[b] = true;
      }
      return true;
    }
    case EEventKind::Scroll:
      s.scroll += e.position;
      return true;
    case EEventKind::KeyDown: {
      auto k = static_cast<size_t>(e.id);
      if (s.keysUp[k]) return false;
      if (!s.keysHeld[k]) s.keysHeld[k] = s.keysDown[k] = true;
      AppendKeyText(s, static_cast<EKeyCode>(e.id));
      return true;
    }
    case EEventKind::KeyUp: {
      auto k = static_cast<size_t>(e.id);
      if (s.keysDown[k]) return false;
      if (s.keysHeld[k]) {
        s.keysHeld[k] = false;
        s.keysUp[k] = true;
      }
      return true;
    }
    case EEventKind::Text:
      s.text += e.text;
      return true;
    case EEventKind::ReleaseAll: {
      // The check comes before any change, so a refused ReleaseAll leaves the state untouched and
      // is applied whole on a later frame.
      bool blocked = std::any_of(s.fingers.begin(), s.fingers.end(), [](const Finger& f) { return f.phase == ETouchPhase::Began; }) ||
                     s.realMouse.down[0] || s.realMouse.down[1] || s.realMouse.down[2] || s.keysDown.any();
      if (blocked) return false;
      for (Finger& f : s.fingers)
        if (!Released(f)) f.phase = ETouchPhase::Canceled;
      for (size_t b = 0; b < s.realMouse.held.size(); ++b)
        if (s.realMouse.held[b]) {
          s.realMouse.held[b] = false;
          s.realMouse.up[b] = true;
        }
      // Must precede the reset below, which forgets which keys were held; the |= keeps releases
      // already made this frame.
      s.keysUp |= s.keysHeld;
      s.keysHeld.reset();
      return true;
    }
  }
  return true;
}

// Drops what lasts one frame (edges, deltas, text, scroll) and keeps held buttons, held keys and
// positions. Lifted fingers are erased first, because the loop would turn their Ended into
// Stationary and they would never leave the list.
void RetireLastFrame(State& s) {
  s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(), Released), s.fingers.end());
  for (Finger& f : s.fingers) {
    f.phase = ETouchPhase::Stationary;
    f.delta = {0.0f, 0.0f};
  }
  s.realMouse.delta = {0.0f, 0.0f};
  s.realMouse.down = {};
  s.realMouse.up = {};
  s.keysDown.reset();
  s.keysUp.reset();
  s.text.clear();
  s.scroll = {0.0f, 0.0f};
}

// Builds what the game reads: the touch list and the mouse, each standing in for the other.
void Derive(State& s) {
  s.touches.clear();
  // Starting from the real mouse keeps its other buttons; a finger overrides only the position,
  // delta, presence and button 0.
  s.mouse = s.realMouse;
  s.touchesFromMouse = false;
  if (!s.fingers.empty()) {
    for (const Finger& f : s.fingers) {
      s.touches.push_back({f.id, f.phase, f.position, f.delta});
      if (!Input::multiTouchEnabled) break;
    }
    if (Input::simulateMouseWithTouches) {
      const Finger& first = s.fingers.front();
      s.mouse.position = first.position;
      s.mouse.delta = first.delta;
      s.mouse.held[0] = !Released(first);
      s.mouse.down[0] = first.phase == ETouchPhase::Began;
      s.mouse.up[0] = Released(first);
      s.mouse.present = true;
    }
    return;
  }
  if (!Input::simulateMouseWithTouches) return;
  const MouseState& m = s.realMouse;
  // A hovering mouse makes no touch. On the release frame held is already false, so up keeps the
  // touch alive for its Ended phase.
  if (!m.held[0] && !m.up[0]) return;
  ETouchPhase phase = m.down[0]   ? ETouchPhase::Began
                      : m.up[0]   ? ETouchPhase::Ended
                      : m.delta != Vector2(0.0f, 0.0f) ? ETouchPhase::Moved
                                                       : ETouchPhase::Stationary;
  s.touches.push_back({0, phase, m.position, m.down[0] ? Vector2(0.0f, 0.0f) : m.delta});
  s.touchesFromMouse = true;
}

}  // namespace

// Checks only the ids that Apply looks up or uses as an index; key 0 is refused, and kinds without
// such an id pass.
bool ValidEventTarget(const QueuedEvent& e) {
  switch (e.kind) {
    case EEventKind::PointerDown:
    case EEventKind::PointerMove:
    case EEventKind::PointerUp:
    case EEventKind::PointerCancel:
      return e.id >= 0;
    case EEventKind::MouseDown:
    case EEventKind::MouseUp:
      return ValidButton(e.id);
    case EEventKind::KeyDown:
    case EEventKind::KeyUp:
      return ValidKey(e.id);
    default:
      return true;
  }
}

}  // namespace input_detail

using namespace input_detail;

// Every query calls this, so the first one hooks input into the frame loop; the flag keeps the
// hook from being added twice.
void Input::Install() {
  State& s = Get();
  if (s.installed) return;
  s.installed = true;
  World::AddHook(EPhase::FrameStart, kFrameStartOrder, [] { AdvanceFrame(); });
}

void Input::Reset() {
  State& s = Get();
  bool installed = s.installed;
  s = State{};
  // The hook is held by World, not by State, so the flag must survive the wipe. Otherwise Install
  // would add a second hook, and the second AdvanceFrame of each frame would retire the edges the
  // first had just set.
  s.installed = installed;
  Install();
}

void Input::AdvanceFrame() {
  State& s = Get();
  RetireLastFrame(s);
  // Stops at the first refused event, and everything behind it waits too, which preserves order.
  // With down, up, down queued for one finger, frame 1 applies the first down, frame 2 the up and
  // frame 3 the second down.
  size_t applied = 0;
  while (applied < s.queue.size() && Apply(s, s.queue[applied])) ++applied;
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
  Derive(s);
}

// [SECTION] Queries

int Input::touchCount() {
  Install();
  return static_cast<int>(Get().touches.size());
}

Touch Input::GetTouch(int index) {
  Install();
  const auto& touches = Get().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    Log::Error("Input::GetTouch: index " + std::to_string(index) + " out of range (" +
               std::to_string(touches.size()) + " touches)");
    return Touch{};
  }
  return touches[static_cast<size_t>(index)];
}

// The returned list is rebuilt by each AdvanceFrame, so copy it to keep touches beyond the current
// frame.
const std::vector<Touch>& Input::touches() {
  Install();
  return Get().touches;
}

bool Input::touchesFromMouse() {
  Install();
  return Get().touchesFromMouse;
}

bool Input::mouseIsPointer() {
  Install();
  const State& s = Get();
  // The mouse can move while a finger is down and set the flag, so fingers still in the list take
  // precedence.
  return s.lastPointerMouse && s.fingers.empty();
}

bool Input::mousePresent() {
  Install();
  return Get().mouse.present;
}

Vector2 Input::mousePosition() {
  Install();
  return Get().mouse.position;
}

Vector2 Input::mouseDelta() {
  Install();
  return Get().mouse.delta;
}

Vector2 Input::mouseScrollDelta() {
  Install();
  return Get().scroll;
}

bool Input::GetMouseButton(int button) {
  Install();
  return ValidButton(button) && Get().mouse.held[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
  Install();
  return ValidButton(button) && Get().mouse.down[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
  Install();
  return ValidButton(button) && Get().mouse.up[static_cast<size_t>(button)];
}

bool Input::GetKey(EKeyCode key) {
  Install();
  return ValidKey(static_cast<int>(key)) && Get().keysHeld[static_cast<size_t>(key)];
}

bool Input::GetKeyDown(EKeyCode key) {
  Install();
  return ValidKey(static_cast<int>(key)) && Get().keysDown[static_cast<size_t>(key)];
}

bool Input::GetKeyUp(EKeyCode key) {
  Install();
  return ValidKey(static_cast<int>(key)) && Get().keysUp[static_cast<size_t>(key)];
}

bool Input::anyKey() {
  Install();
  const State& s = Get();
  // Reads the derived mouse, so with simulateMouseWithTouches on, a finger on the screen counts as
  // well.
  return s.keysHeld.any() || s.mouse.held[0] || s.mouse.held[1] || s.mouse.held[2];
}

bool Input::anyKeyDown() {
  Install();
  const State& s = Get();
  return s.keysDown.any() || s.mouse.down[0] || s.mouse.down[1] || s.mouse.down[2];
}

const std::string& Input::inputString() {
  Install();
  return Get().text;
}

}  // namespace engine

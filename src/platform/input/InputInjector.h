// InputInjector: feeds input events into Input; used by the window backend, input scripts and tests.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace engine {

/// Events queue up in call order and apply at the next frame's start (see Input). Positions are
/// screen pixels, origin bottom-left, y up: a backend with a top-left origin passes
/// (x, Screen::height - 1 - y) or (x, Screen::height - y), consistently.
class InputInjector {
 public:
  // [SECTION] Fingers (real touches); finger ids are 0 or more
  static void PointerDown(int fingerId, Vector2 position);
  static void PointerMove(int fingerId, Vector2 position);
  static void PointerUp(int fingerId, Vector2 position);
  /// The system took the finger away (a second-finger gesture, an overlay): phase Canceled.
  static void PointerCancel(int fingerId);

  // [SECTION] Mouse
  static void MouseMove(Vector2 position);
  static void MouseDown(int button);
  static void MouseUp(int button);
  /// Wheel: y > 0 away from the player.
  static void Scroll(Vector2 delta);

  // [SECTION] Keys and text
  /// A KeyDown for a key already held is a key repeat: no new GetKeyDown, but Backspace and
  /// Return repeat into the typed text.
  static void KeyDown(EKeyCode key);
  static void KeyUp(EKeyCode key);
  /// Printable text as typed (UTF-8); control characters in it are kept as given.
  static void Text(std::string_view utf8);

  /// Lifts every finger, button and key at the next frame (the window lost focus).
  static void ReleaseAll();
  /// Events waiting for a later frame.
  static size_t pendingCount();
};

}  // namespace engine

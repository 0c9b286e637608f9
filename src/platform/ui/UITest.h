// UITest: pressing and reading the interface as a player would, for tests and input scripts.
//
// Taps and drags go through InputInjector and the event system, frame by frame (World::Frame),
// so a covered, squashed, inactive or non-interactable element reacts exactly as it would to a
// finger. They use finger `pointerId` (default 0), which is also the mouse on desktop.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/Math.h"

namespace engine {

class GameObject;

class UITest {
 public:
  static float frameSeconds;  ///< one frame of the simulated taps (1/60 s)
  static int pointerId;

  /// Taps the element's centre: down, one frame, up, one frame. True when the tap landed on
  /// the element (it or one of its children was the topmost hit); the tap is made either way
  /// when the element exists, so whatever covers it gets the tap instead.
  static bool Click(std::string_view path);
  /// Taps a screen point; true when some element was under it.
  static bool Click(Vector2 screenPoint);
  /// Presses, moves by `delta` in `frames` equal steps (one frame each) and releases. True
  /// when the press landed on the element.
  static bool Drag(std::string_view path, Vector2 delta, int frames = 10);
  static void Drag(Vector2 from, Vector2 delta, int frames = 10);

  /// The element's centre in screen pixels (none when it does not exist).
  static std::optional<Vector2> ScreenCenter(std::string_view path);
  /// The topmost element under a point (null for none).
  static GameObject* TopmostAt(Vector2 screenPoint);
  /// The text of the first Text at or below the element (inactive included), or of its input
  /// field; "" when there is none.
  static std::string TextOf(std::string_view path);
  /// Active, not squashed (scale 0 here or above) and not faded out by a CanvasGroup.
  static bool IsVisible(std::string_view path);
};

}  // namespace engine

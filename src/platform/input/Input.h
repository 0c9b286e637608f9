// Input: touches, mouse and keys as the game reads them, one consistent picture per frame.
//
// Everything injected between two frames (window backend, input scripts, tests: see
// InputInjector) takes effect at the start of the next frame, in a FrameStart hook of order
// kFrameStartOrder. A press and its release never land in the same frame: when both arrive
// before one frame, the release waits for the next, so every Down and every Up is seen for
// exactly one frame. Screen coordinates are pixels, origin bottom-left, x right, y up
// (the same space as Screen::width/height and the UI).
#pragma once
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"
#include "platform/math/Math.h"

namespace engine {

class Input {
 public:
  static constexpr int kFrameStartOrder = 0;
  static constexpr int kMouseButtonCount = 3;  ///< 0 left, 1 right, 2 middle

  /// Joins the frame loop; idempotent. Every query and injection calls it.
  static void Install();
  /// Forgets every finger, button, key and queued event (a new run, tests). Settings stay.
  static void Reset();

  // [SECTION] Touches
  static int touchCount();
  /// The touch at `index` this frame; an out-of-range index logs and gives fingerId -1.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  /// True when this frame's touch list is the mouse acting as finger 0 (no real touches).
  static bool touchesFromMouse();
  /// With this off only the first finger is reported.
  static bool multiTouchEnabled;
  /// Ties the mouse and the first finger together (default on): with no real touches a held
  /// left button is finger 0, and while real touches exist the mouse follows the first finger.
  static bool simulateMouseWithTouches;

  // [SECTION] Mouse
  /// False until a mouse event (or a finger standing in for the mouse) has been seen.
  static bool mousePresent();
  /// True when the pointer is a real mouse: the last pointer event came from the mouse and no
  /// finger is on the screen. Desktop controls (aim by moving, fire by the button) read this;
  /// touches and fingers injected by scripts keep the touch controls.
  static bool mouseIsPointer();
  static Vector2 mousePosition();
  static Vector2 mouseDelta();
  /// Wheel movement this frame; y > 0 is away from the player ("up").
  static Vector2 mouseScrollDelta();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // [SECTION] Keys and text
  static bool GetKey(EKeyCode key);
  static bool GetKeyDown(EKeyCode key);
  static bool GetKeyUp(EKeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  /// UTF-8 text typed this frame. Backspace presses add '\b', Return and KeypadEnter add '\n'
  /// (key repeats included), so text fields need read only this.
  static const std::string& inputString();

 private:
  friend class InputInjector;
  static void AdvanceFrame();
};

}  // namespace engine

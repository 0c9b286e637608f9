// SdlInput: turns SDL's input events into the engine's input, in screen pixels from the
// bottom-left.
//
// The mouse is the mouse (Input makes the left button the first finger); real touches are
// fingers numbered from 0 in the order they land, each number reused once its finger lifts.
// Mouse events SDL makes up from touches, and touches it makes up from the mouse, are dropped
// so nothing is seen twice. Escape and the Android back button are the back key.
#pragma once
#include <map>

#include <SDL.h>

#include "platform/input/KeyCode.h"

namespace backend {

/// The window's size in points (what mouse events use) and in pixels (what the game uses).
struct WindowSizes {
  int pointsW = 1, pointsH = 1;
  int pixelsW = 1, pixelsH = 1;
};

class SdlInput {
 public:
  /// Feeds one event to engine::InputInjector; false when it is not an input event.
  bool Handle(const SDL_Event& event, const WindowSizes& sizes);
  /// The engine key for an SDL key, None for keys the game does not read.
  static engine::EKeyCode KeyFor(SDL_Keycode key);
  /// Fingers down now.
  size_t fingerCount() const { return fingers_.size(); }

 private:
  int FingerFor(SDL_FingerID finger, bool create);
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace backend

// Touch: one finger on the screen during one frame.
#pragma once
#include "platform/math/Math.h"

namespace engine {

/// Began in the frame of the press, Moved or Stationary while held, Ended (or Canceled) in the
/// frame of the release; the finger is gone the frame after.
enum class ETouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  ETouchPhase phase = ETouchPhase::Began;
  Vector2 position{0.0f, 0.0f};       ///< screen pixels, origin bottom-left, y up
  Vector2 deltaPosition{0.0f, 0.0f};  ///< movement since the previous frame (zero when Began)
};

}  // namespace engine

// UnscaledTimer: the countdown of Timer on real time, for interface animations that must run
// while the game is paused (time scale 0).
#pragma once

#include "core/Timer.h"

namespace spacetd {

/// The real clock: seconds since start-up, whatever the time scale.
struct RealClock {
  static float Now();
};

using UnscaledTimer = BasicTimer<RealClock>;

}  // namespace spacetd

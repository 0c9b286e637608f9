// UnscaledTimer.
#include "frontend/UnscaledTimer.h"

#include "platform/engine/Time.h"

namespace spacetd {

// Supplies the timer's clock from the engine's real time, cast to float.
float RealClock::Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

}  // namespace spacetd

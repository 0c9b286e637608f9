// Timer.
#include "core/Timer.h"

#include "platform/engine/Time.h"

namespace spacetd {

// Supplies the engine's game time that every Timer is measured against.
float GameClock::Now() { return engine::Time::time(); }

}  // namespace spacetd

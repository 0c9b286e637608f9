// VerticalFly.
#include "frontend/VerticalFly.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace spacetd {

// Remembers the starting position and swings around it, so the offsets do not add up.
void VerticalFly::Awake() { defPos = transform()->localPosition(); }

void VerticalFly::FixedUpdate() {
  // With range 10 and frequency 0.5, one full swing of 10 up and 10 down takes about 12.6 seconds.
  float offset = range * std::sin(engine::Time::time() * frequency);
  transform()->SetLocalPosition(defPos + engine::Vector3(0, offset, 0));
}

}  // namespace spacetd

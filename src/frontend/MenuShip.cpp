// MenuShip.
#include "frontend/MenuShip.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Counts flight time in fixed steps and switches the ship off at lifeTime; zeroing the count on
// enable gives a reused ship a full flight.
void MenuShip::OnEnable() { flown_ = 0; }

void MenuShip::FixedUpdate() {
  const float step = engine::Time::fixedDeltaTime();
  transform()->SetPosition(transform()->position() + transform()->forward() * (speed * step));
  flown_ += step;
  if (flown_ >= lifeTime) gameObject()->SetActive(false);
}

}  // namespace spacetd

// VerticalAnimation.
#include "frontend/VerticalAnimation.h"

#include "platform/engine/Time.h"

namespace spacetd {

// Sets the height straight from the curve at the current game time, so no error builds up between
// steps.
void VerticalAnimation::FixedUpdate() {
  transform()->SetLocalPosition({v.x, animation.Evaluate(engine::Time::time()), v.z});
}

}  // namespace spacetd

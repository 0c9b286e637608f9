// ZLifeTime.
#include "core/ZLifeTime.h"

#include "platform/engine/Time.h"

namespace spacetd {

void ZLifeTime::FixedUpdate() {
  lifeTime -= engine::Time::deltaTime();
  // A maxLifeTime of 0 or less destroys the object on its first step.
  if (lifeTime <= 0) engine::Destroy(gameObject());
}

}  // namespace spacetd

// FlockForcing.
#include "enemies/FlockForcing.h"

#include "enemies/FlockBehaviour.h"

namespace spacetd {

// Copies the agent's gathered push into a local before clearing it, so the value returned here
// outlives the clear.
engine::Vector3 FlockForcing::CalcMove(engine::Transform&, const std::vector<engine::Transform*>&,
                                       FlockBehaviour& flockBehaviour) {
  engine::Vector3 push = flockBehaviour.ForceVector();
  flockBehaviour.ClearForce();
  return push;
}

}  // namespace spacetd

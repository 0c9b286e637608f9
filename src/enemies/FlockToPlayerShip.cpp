// FlockToPlayerShip.
#include "enemies/FlockToPlayerShip.h"

#include "core/SharedShip.h"

namespace spacetd {

// Gives a unit direction to the shared ship whatever the distance, or zero when there is no such
// ship.
engine::Vector3 FlockToPlayerShip::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                            FlockBehaviour&) {
  SharedShip* shared = SharedShip::Instance();
  if (!shared) return engine::Vector3(0, 0, 0);
  return engine::Vec3::Normalized(shared->transform()->position() - agent.position());
}

}  // namespace spacetd

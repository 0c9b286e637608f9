// FlockAlignPlayerShip.
#include "enemies/FlockAlignPlayerShip.h"

#include "core/SharedShip.h"

namespace spacetd {

// Outside the co-op voyage there is no shared ship: the agent keeps its own way.
engine::Vector3 FlockAlignPlayerShip::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                               FlockBehaviour&) {
  SharedShip* shared = SharedShip::Instance();
  engine::Vector3 along = shared ? shared->transform()->forward() : agent.forward();
  return (along + agent.forward()) * 0.5f;
}

}  // namespace spacetd

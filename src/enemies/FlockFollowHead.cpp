// FlockFollowHead.
#include "enemies/FlockFollowHead.h"

#include "enemies/FlockBehaviour.h"
#include "enemies/FlockGroup.h"

namespace spacetd {

// Returns the full offset from the agent to its group's head, so the pull grows with distance, and
// a zero vector when there is no group or no head.
engine::Vector3 FlockFollowHead::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                          FlockBehaviour& flockBehaviour) {
  FlockGroup* group = flockBehaviour.Group.get();
  engine::Transform* head = group ? group->head.Get() : nullptr;
  return head ? head->position() - agent.position() : engine::Vector3(0, 0, 0);
}

}  // namespace spacetd

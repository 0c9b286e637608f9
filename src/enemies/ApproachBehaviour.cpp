// ApproachBehaviour.
#include "enemies/ApproachBehaviour.h"

#include "enemies/ZazuRotation.h"
#include "enemies/ZazuShip.h"

namespace spacetd {

// Flies a ship down the z axis until it passes a drawn depth. OnStateEnter draws that depth and
// fixes the heading once; OnStateUpdate then pushes along the ship's current forward while turning
// it to the heading, and calls Finish at the end.
void ApproachBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  minDistance = reader.Float("minDistance", minDistance);
  addRandomValue = reader.Float("addRandomValue", addRandomValue);
  changeHeight = reader.Float("changeHeight", changeHeight);
}

void ApproachBehaviour::FirstEntry() {
  zazuRotation = nullptr;
  if (dynamic_cast<ZazuShip*>(ship())) zazuRotation = ship()->GetComponentInChildren<ZazuRotation>(true);
}

void ApproachBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  if (ZazuRotation* core = zazuRotation.Get(); core && !core->enabled()) core->SetEnabled(true);
  // Spreads evenly around minDistance: 130 with addRandomValue 20 ends between 120 and 140.
  minDist = minDistance + (engine::Random::Value() - 0.5f) * addRandomValue;
  // No sideways part; from z 500 to a depth of 130 the z part is -370.
  dir = engine::Vector3(0, changeHeight, minDist - Position().z);
  qBack = engine::Quat::LookRotation(dir);
}

void ApproachBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  if (Position().z < minDist) {
    Finish(animator);
    return;
  }
  parts_.Push(Forward() * maxSpeed);
  parts_.TurnToward(qBack, maxTurn);
}

}  // namespace spacetd

// FlySideBehaviour.
#include "enemies/FlySideBehaviour.h"

#include "platform/anim/Animator.h"
#include "platform/math/Random.h"

namespace spacetd {

// Entry picks a side and a slightly tilted heading toward it, and updates fly that way until the
// ship's x passes the target's. Height and depth play no part in the finish.
void FlySideBehaviour::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  switchState = reader.String("switchState", switchState);
  widthDistance = reader.Float("widthDistance", widthDistance);
  angle = reader.Float("angle", angle);
  speedFactor = reader.Float("speedFactor", speedFactor);
  allowFire = reader.Bool("allowFire", allowFire);
  allowLaunchShips = reader.Bool("allowLaunchShips", allowLaunchShips);
}

void FlySideBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  ship()->InitHangar();
  int side = animator.GetInteger(switchState);
  // A stored 1 becomes -1 and the reverse; 0 means no crossing is recorded, so chance decides.
  side = side != 0 ? -side : (engine::Random::Value() < 0.5f ? -1 : 1);
  dirSwitch = side;
  // Side -1 and width 100 give x = -50. The point also serves as a direction from the origin, so
  // the heading runs along the x axis.
  target = engine::Vector3(static_cast<float>(side) * widthDistance * 0.5f, 0, 0);
  qDir = engine::Quat::LookRotation(target) * RandomTilt(angle);
  animator.SetInteger(switchState, side);
}

void FlySideBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  CarrierShip* carrier = Active();
  if (!carrier) return;
  const float x = Position().x;
  // Going right to x = 50, a ship at 20 flies on and one at 50 or beyond finishes, even on its
  // first update.
  const bool going = (dirSwitch < 0 && x > target.x) || (dirSwitch > 0 && x < target.x);
  if (!going) {
    Finish(animator);
    return;
  }
  parts_.Push(Forward() * maxSpeed * speedFactor);
  parts_.TurnToward(qDir, maxTurn);
  if (allowLaunchShips) carrier->CheckAndLaunchShip(dirSwitch);
  if (allowFire) carrier->CheckAndShoot();
}

}  // namespace spacetd

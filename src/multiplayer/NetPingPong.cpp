// NetPingPong.
#include "multiplayer/NetPingPong.h"

#include "multiplayer/NetApproach.h"

namespace spacetd {

// Flies the ship back and forth between two points: OnStateEnter fixes the points and the first
// side, OnStateUpdate steers and fires, and NextDestination picks the next end on each arrival.
// Keys missing from the data keep the current values.
void NetPingPong::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  pongDistance = reader.Float("pongDistance", pongDistance);
  pongRadius = reader.Float("pongRadius", pongRadius);
}

void NetPingPong::NextDestination() {
  destinationPosition = (leftDir ? leftPoint : rightPoint) + engine::Random::InsideUnitSphere() * pongRadius;
  leftDir = !leftDir;
}

void NetPingPong::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  center = Position();
  // Dropping the height keeps both end points level with the ship; at a distance of 150 each lies
  // 75 units from the centre.
  engine::Vector3 level = NetApproach::StationPosition() - center;
  level.y = 0;
  engine::Quaternion look = engine::Quat::LookRotation(level);
  leftPoint = center + look * (engine::Vec3::Left * (pongDistance / 2));
  rightPoint = center + look * (engine::Vec3::Right * (pongDistance / 2));
  leftDir = engine::Random::Value() < 0.5f;
  NextDestination();
  ship()->AssignRandomTarget();
  ship()->IsShooting = true;
}

void NetPingPong::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  engine::Vector3 v = destinationPosition - Position();
  // Compares squares to avoid a root; on arrival the ship only picks its next end, and moves again
  // from the next update.
  if (engine::Vec3::SqrMagnitude(v) > kSqrArrive) {
    own->MoveSmooth(v);
    own->RotateToDirection(v);
  } else {
    NextDestination();
  }
  own->ReloadAndShoot();
}

}  // namespace spacetd

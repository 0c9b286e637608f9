// NetApproach.
#include "multiplayer/NetApproach.h"

#include "core/Station.h"
#include "multiplayer/LobbyManager.h"

namespace spacetd {

engine::Vector3 NetApproach::StationPosition() {
  LobbyManager* hub = LobbyManager::Instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  return station ? station->transform()->position() : engine::Vector3(0, 0, 0);
}

void NetApproach::Load(const engine::JsonReader& reader) {
  LoadBools(reader);
  minDistance = reader.Float("minDistance", minDistance);
  addRandomDist = reader.Float("addRandomDist", addRandomDist);
  randomAngle = reader.Float("randomAngle", randomAngle);
  minTime = reader.Float("minTime", minTime);
  maxTime = reader.Float("maxTime", maxTime);
}

// The offset to the station is turned but keeps its length, so the waypoint lies as far away as
// the station does: 400 units out it is also 400 units away, up to randomAngle off in pitch and
// yaw. A ship exactly at the station gets its own position as the waypoint.
void NetApproach::PickWaypoint() {
  engine::Vector3 v = stationPosition - Position();
  if (engine::Vec3::SqrMagnitude(v) > 0) {
    float pitch = engine::Random::Range(-randomAngle, randomAngle);
    float yaw = engine::Random::Range(-randomAngle, randomAngle);
    v = engine::Quat::Euler(pitch, yaw, 0) * v;
  }
  targetPosition = Position() + v;
}

void NetApproach::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  // The random part is centred on minDistance: with the defaults, 130 and 30, the distance falls
  // between 115 and 145.
  minDist = minDistance + (engine::Random::Value() - 0.5f) * addRandomDist;
  sqrMinDist = minDist * minDist;
  // Read once per entry, and before PickWaypoint, which steers by this copy.
  stationPosition = StationPosition();
  PickWaypoint();
  timer.Activate(engine::Random::Range(minTime, maxTime));
}

void NetApproach::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SpaceShip* own = Active();
  if (!own) return;
  if (timer.IsFinished()) {
    PickWaypoint();
    timer.Activate(engine::Random::Range(minTime, maxTime));
  }
  // Measured to the station, not to the waypoint, so the weaving never ends the approach early.
  if (engine::Vec3::SqrMagnitude(stationPosition - Position()) >= sqrMinDist) {
    own->RotateToPoint(targetPosition);
    own->MoveForward();
  } else {
    Finish(animator);
  }
}

}  // namespace spacetd

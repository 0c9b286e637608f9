// MenuCamMove.
#include "frontend/MenuCamMove.h"

#include <algorithm>

namespace spacetd {

namespace {
// Closer than this counts as the same position.
constexpr float kSamePosition = 9.9999994e-11f;
}  // namespace

// Gives null for an index outside waypoints or an empty reference; Awake and FixedUpdate then
// leave the camera where it is.
engine::Transform* MenuCamMove::Target() const {
  if (target < 0 || target >= static_cast<int>(waypoints.size())) return nullptr;
  return waypoints[static_cast<size_t>(target)].Get();
}

void MenuCamMove::Awake() {
  f = startSpeed;
  engine::Transform* point = Target();
  if (!point) return;
  transform()->SetPositionAndRotation(point->position(), point->rotation());
  curPos = point->position();
  curRot = point->rotation();
}

void MenuCamMove::StartMove(int index) {
  target = index;
  f = startSpeed;
  pos = 0;
  curPos = transform()->position();
  curRot = transform()->rotation();
}

void MenuCamMove::FixedUpdate() {
  engine::Transform* point = Target();
  if (!point) return;
  if (engine::Vec3::SqrMagnitude(transform()->position() - point->position()) < kSamePosition) return;
  float t = engine::Mathf::Clamp01(pos);
  // Blends from the stored start, not from the present position, so pos stays the true fraction of
  // the way. Once pos reaches 1 the camera lands on the waypoint and the distance check ends the
  // glide.
  transform()->SetPositionAndRotation(engine::Vec3::Lerp(curPos, point->position(), t),
                                      engine::Quat::Lerp(curRot, point->rotation(), t));
  pos += f;
  // Without the floor, steps of 0.01 shrinking by 0.05 would add up to at most 0.01 / 0.05 = 0.2
  // of the way.
  f = std::max(f * (1 - speedSlow), kMinStep);
}

}  // namespace spacetd

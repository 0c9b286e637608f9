// ZScaledBullet.
#include "core/ZScaledBullet.h"

#include <algorithm>

namespace spacetd {

void ZScaledBullet::Awake() {
  // The camera is looked up once; without one, Rescale leaves the size as it is.
  if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) camera_ = &camera->transform();
}

void ZScaledBullet::OnEnable() {
  ZBullet::OnEnable();
  Rescale();
}

void ZScaledBullet::FixedUpdate() {
  ZBullet::FixedUpdate();
  Rescale();
}

void ZScaledBullet::Rescale() {
  engine::Transform* camera = camera_.Get();
  if (!camera) return;
  float camDist = engine::Vec3::Distance(transform()->position(), camera->position());
  // With the defaults, a distance of 50 gives size 1.5, and from 100 on it stays at 2.
  float size = minSize + (maxSize - minSize) * std::min(camDist / maxScaledDistance, 1.0f);
  transform()->SetLocalScale(engine::Vector3(size));
}

}  // namespace spacetd

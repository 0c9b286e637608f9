// ZSpriteLookAtCamera.
#include "enemies/ZSpriteLookAtCamera.h"

namespace spacetd {

// Looks for the object tagged MainCamera once, on the first update, then turns the sprite toward
// it while keeping its current up direction; with no camera the rotation stays as it is.
void ZSpriteLookAtCamera::Update() {
  if (!bound_) {
    bound_ = true;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) player_ = &camera->transform();
  }
  engine::Transform* camera = player_.Get();
  if (!camera) return;
  const engine::Vector3 own = transform()->position();
  engine::Vector3 look = camera->position();
  if (lockX) look.x = own.x;
  if (lockY) look.y = own.y;
  if (lockZ) look.z = own.z;
  transform()->LookAt(look, transform()->up());
}

}  // namespace spacetd

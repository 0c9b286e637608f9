// SpotNumber.
#include "multiplayer/SpotNumber.h"

#include "core/SmartCamera.h"
#include "platform/render/Camera.h"

namespace spacetd {

bool SpotNumber::IsNumberVisible() const {
  engine::GameObject* label = spriteNumber.Get();
  return label && label->activeSelf();
}

void SpotNumber::SetVisibility(bool visible) {
  if (engine::GameObject* label = spriteNumber.Get()) label->SetActive(visible);
}

// The number follows its spot through the aim camera (or the scene's main one); behind the
// camera it is drawn nowhere.
void SpotNumber::LateUpdate() {
  engine::GameObject* label = spriteNumber.Get();
  if (!label || !label->activeSelf()) return;
  SmartCamera* aim = SmartCamera::Instance();
  engine::Camera* lens = aim ? aim->camera() : engine::Camera::main();
  if (!lens) return;
  engine::Vector3 screen = lens->WorldToScreenPoint(transform()->position() + engine::Vector3(0, height, 0));
  if (screen.z <= 0) screen = engine::Vector3(-1000, -1000, 0);
  label->transform().SetPosition(engine::Vector3(screen.x, screen.y, 0));
}

void SpotNumber::OnDestroy() {
  if (engine::GameObject* label = spriteNumber.Get()) engine::Destroy(label);
}

}  // namespace spacetd

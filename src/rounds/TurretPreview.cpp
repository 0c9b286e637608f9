// Turret previews.
#include "rounds/TurretPreview.h"

#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "platform/engine/Application.h"

namespace spacetd {

// Puts a display copy of a turret on a preview spot and keeps a camera's viewport on the interface
// frame that shows it. The two parts share no state: MakeTurretPreview sets a copy up once, while
// PreviewViewport recomputes its camera's rectangle in each LateUpdate.
UpgradeTurret* MakeTurretPreview(UpgradeTurret* turret, engine::Transform* spot) {
  if (!turret || !spot) return nullptr;
  engine::GameObject* copy = engine::Instantiate(turret->gameObject(), spot, false);
  copy->name = turret->gameObject()->name;
  copy->transform().SetLocalPosition(engine::Vector3(0, 0, 0));
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  copy->SetLayerRecursively(kPreviewLayer);
  auto* shown = copy->GetComponent<UpgradeTurret>();
  if (ZTurretSystem* tracking = shown ? shown->TurretSystem() : nullptr) {
    tracking->idleRotation.isActive = true;
    tracking->autoSearchTargets = false;
    tracking->track = TTrack::autoTrack;
    tracking->target = nullptr;
    tracking->SetEnabled(true);
  }
  copy->SetActive(true);
  if (ZWeapon* weapon = shown ? shown->Weapon() : nullptr) weapon->Shoot(false);
  return shown;
}

void PreviewViewport::OnEnable() {
  if (engine::GameObject* shown = cover.Get()) shown->SetActive(false);
  // Places the rectangle at once, so the camera does not start with an outdated one.
  LateUpdate();
}

void PreviewViewport::OnDisable() {
  if (engine::GameObject* shown = cover.Get()) shown->SetActive(true);
}

void PreviewViewport::LateUpdate() {
  engine::Camera* camera = lens.Get();
  engine::RectTransform* area = frame.Get();
  if (!camera || !area || engine::Screen::width <= 0 || engine::Screen::height <= 0) return;
  engine::Rect pixels = area->GetWorldRect();
  const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
  // The rectangle is a fraction of the screen: a frame 480 pixels wide at x 960 on a 1920 pixel
  // screen gives x 0.5 and width 0.25.
  camera->rect = engine::Rect{pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

}  // namespace spacetd

// The turning turret previews of the shop, upgrade and inventory windows: a copy of a turret
// stands on a spot far from the battle, where a camera of its own films it into the window's
// preview frame.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class UpgradeTurret;

/// The layer only the preview cameras draw.
inline constexpr int kPreviewLayer = 30;

/// A copy of the turret at the spot (local position zero) that looks round by itself and never
/// searches for targets or fires. Null without a turret or spot.
UpgradeTurret* MakeTurretPreview(UpgradeTurret* turret, engine::Transform* spot);

/// Keeps a camera's screen rectangle on an interface frame, so the camera draws inside it; while
/// the camera is off, a cover closes the frame's hole in its window.
class PreviewViewport : public engine::Component {
  ENGINE_COMPONENT(PreviewViewport)
 public:
  engine::Ref<engine::Camera> lens;
  engine::Ref<engine::RectTransform> frame;
  engine::Ref<engine::GameObject> cover;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace spacetd

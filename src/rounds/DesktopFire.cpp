// DesktopFire: the left mouse button on the play area and Space fire the selected weapon.
#include "rounds/DesktopFire.h"

#include "core/BattleHub.h"
#include "platform/input/Input.h"

namespace spacetd {

bool DesktopFire::FireAllowed() const {
  const engine::Button* button = fireButton.Get();
  return button && button->gameObject()->activeInHierarchy() && button->interactable();
}

void DesktopFire::SetFiring(bool fire) {
  if (fire == firing_) return;
  firing_ = fire;
  if (BattleHub* hub = playerController.Get()) hub->DoShoot(fire);
}

void DesktopFire::Update() {
  // A press that starts on a button or a window is that widget's click, never a shot.
  if (engine::Input::mouseIsPointer() && engine::Input::GetMouseButtonDown(0) &&
      !BattleHub::IsPointerOverUIObject(engine::Input::mousePosition()))
    mouseHeld_ = true;
  if (!engine::Input::GetMouseButton(0)) mouseHeld_ = false;
  SetFiring((mouseHeld_ || engine::Input::GetKey(engine::EKeyCode::Space)) && FireAllowed());
}

void DesktopFire::OnDisable() {
  mouseHeld_ = false;
  SetFiring(false);
}

}  // namespace spacetd

// DesktopFire: the fire controls of a desktop, beside the touch screen's FIRE button. Holding the
// left mouse button down on the play area (not on a button or window) or holding Space fires the
// selected weapon; letting go stops it. It fires only while the FIRE button itself is shown and
// interactable, so rounds, windows and the results stop it exactly as they stop the button.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

namespace spacetd {

class BattleHub;

class DesktopFire : public engine::Component {
  ENGINE_COMPONENT(DesktopFire)
 public:
  engine::Ref<BattleHub> playerController;
  /// The touch FIRE button whose state the desktop controls follow.
  engine::Ref<engine::Button> fireButton;

  /// Whether the desktop controls are firing now.
  bool firing() const { return firing_; }

  void Update() override;
  void OnDisable() override;

 private:
  bool FireAllowed() const;
  void SetFiring(bool fire);

  bool mouseHeld_ = false;  // the left button went down on the play area and is still down
  bool firing_ = false;
};

}  // namespace spacetd

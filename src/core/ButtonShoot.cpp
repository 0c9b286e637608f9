// ButtonShoot.
#include "core/ButtonShoot.h"

#include "core/BattleHub.h"


namespace spacetd {

void ButtonShoot::Awake() {
  if (!playerController) playerController = BattleHub::FindHub();
  button = GetComponent<engine::Button>();
}

void ButtonShoot::OnPointerDown(engine::PointerEventData&) {
  BattleHub* hub = playerController.Get();
  engine::Button* own = button.Get();
  const bool fire = own ? own->interactable() : true;
  // A match has no battle hub: its turrets read the held button directly.
  if (hub) hub->DoShoot(fire);
  else BattleHub::IsShooting = fire;
}

void ButtonShoot::OnPointerUp(engine::PointerEventData&) {
  if (BattleHub* hub = playerController.Get()) hub->DoShoot(false);
  else BattleHub::IsShooting = false;
}

}  // namespace spacetd

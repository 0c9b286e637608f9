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
  if (hub) hub->DoShoot(own ? own->interactable() : true);
}

void ButtonShoot::OnPointerUp(engine::PointerEventData&) {
  if (BattleHub* hub = playerController.Get()) hub->DoShoot(false);
}

}  // namespace spacetd

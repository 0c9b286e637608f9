// ButtonShoot.
#include "core/ButtonShoot.h"

#include "core/PlayerController.h"

namespace spacetd {

void ButtonShoot::Awake() {
  if (!playerController) playerController = PlayerController::GetInstance();
  button = GetComponent<engine::Button>();
}

void ButtonShoot::OnPointerDown(engine::PointerEventData&) {
  PlayerController* hub = playerController.Get();
  engine::Button* own = button.Get();
  if (hub) hub->DoShoot(own ? own->interactable() : true);
}

void ButtonShoot::OnPointerUp(engine::PointerEventData&) {
  if (PlayerController* hub = playerController.Get()) hub->DoShoot(false);
}

}  // namespace spacetd

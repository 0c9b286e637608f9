// ButtonShoot: the fire button. Holding it fires the selected weapon; a button that is not
// interactable stops fire instead.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"

namespace spacetd {

class BattleHub;

class ButtonShoot : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_COMPONENT(ButtonShoot)
 public:
  engine::Ref<BattleHub> playerController;
  engine::Ref<engine::Button> button;

  void Awake() override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
};

}  // namespace spacetd

// The seat window of the voyage: AuroraWindow holds one TurretButton per crew seat, each with
// the seat's turret name, its holder's name or a "select" label, a heat bar and a tint by who
// holds the seat; tapping a free seat (or a bot's) asks the master for it, and the window closes
// once the local player holds a seat. VoyageFireButton is the fire button of the seat held.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/EventHandlers.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace spacetd {

class AuroraWindow : public engine::Component {
  ENGINE_COMPONENT(AuroraWindow)
 public:
  void CloseWindow();
  void Toggle();
};

class TurretButton : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(TurretButton)
 public:
  engine::Ref<AuroraWindow> auroraWindow;
  uint8_t turretIndex = 0;
  engine::Ref<engine::Image> panel;
  engine::Ref<engine::Text> textButton;
  engine::Ref<engine::Text> textTurret;
  engine::Ref<engine::Image> imageHeat;
  engine::Color colorFree{0.16f, 0.3f, 0.5f, 0.95f};
  engine::Color colorMyPlayer{0.15f, 0.55f, 0.25f, 0.95f};
  engine::Color colorOtherPlayer{0.55f, 0.3f, 0.12f, 0.95f};
  bool _interactable = true;

  void UpdateState();
  void UpdateTurret();
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override { UpdateTurret(); }

 private:
  uint64_t subSet_ = 0, subBot_ = 0, subRelease_ = 0, subBotRelease_ = 0;
};

class VoyageFireButton : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_COMPONENT(VoyageFireButton)
 public:
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnDisable() override;
};

}  // namespace spacetd

// AuroraView: the full-screen seat view of the voyage. A marker floats over every seat with the
// turret's name, its holder and its heat, sized by the seat's distance and hidden while the seat
// is behind the camera; a tap casts a ray from the camera onto the seats' colliders and asks the
// master for the seat it hits. The view closes once the local player holds a seat.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/EventHandlers.h"

namespace engine {
class Button;
class Camera;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace spacetd {

class AuroraView;
class PlayerShip;

class AuroraTurretView : public engine::Component {
  ENGINE_COMPONENT(AuroraTurretView)
 public:
  float sizeFactor = 5000;
  float maxSize = 300, minSize = 100;
  engine::Ref<engine::GameObject> objTitleArea;
  engine::Ref<engine::Text> textName, textName2;
  engine::Ref<engine::Image> imageHeat;
  std::vector<engine::Ref<engine::Image>> listPanels;
  engine::Color colorFree{0.2f, 0.55f, 0.9f, 0.85f};
  engine::Color colorMyPlayer{0.2f, 0.85f, 0.35f, 0.9f};
  engine::Color colorOtherPlayer{0.95f, 0.55f, 0.2f, 0.9f};
  engine::Ref<engine::GameObject> objCanSelect, objSelected;

  engine::Ref<engine::Transform> track;
  engine::Ref<AuroraView> view;
  int turretIndex = 0;
  bool isBot = false;
  int currentActorId = -1;
  /// Last screen point (z: depth) and size.
  engine::Vector3 screenPos{0, 0, 0};
  float f = 0;

  /// The marker's size at `distance` from the camera: sizeFactor / distance within the bounds.
  static float SizeAt(float distance, float sizeFactor, float minSize, float maxSize);
  void AssignSpot(engine::Transform* spot, int index, AuroraView* owner);
  void UpdateState();
  void SetUIColor(const engine::Color& color);
  void SetSpotState(bool interactable);
  /// Places the marker over its seat for the camera.
  void Position(engine::Camera& camera);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  uint64_t subs_[4] = {};
};

class AuroraView : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(AuroraView)
 public:
  uint32_t spotLayer = 1u << 9;
  engine::Ref<engine::Button> shootButton;
  /// The marker every seat gets a copy of (inactive).
  engine::Ref<AuroraTurretView> prefabTurretView;
  std::vector<engine::Ref<AuroraTurretView>> listTurrets;
  bool showWindow = false;

  static engine::Camera* MainCamera();
  /// The seat a ray through the screen point meets, -1 for none.
  int RaycastSpot(const engine::Vector2& screenPoint) const;
  void Toggle();
  void CloseWindow();
  void InitTurrets();
  void ShowTurrets(bool show);
  void OnPointerClick(engine::PointerEventData& data) override;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace spacetd

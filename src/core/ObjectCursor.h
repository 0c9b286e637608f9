// ObjectCursor: the cursor of one marked object (every enemy ship). On screen it draws a frame
// sized by the object's apparent size, a health ring once the object is hurt, and a lead marker
// where a shot of the selected weapon would meet it; off screen, an arrow on the screen's edge
// points toward it.
#pragma once
#include <cstdint>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class CursorManager;
class CursorProfile;
class CursorUI;
class PredictCursorUI;
class ZHealth;

/// Where an object's velocity for the lead comes from.
enum class EPredictBy : uint8_t { Physics = 0, ConstShipSpeed = 1, NetSpeed = 2, NetConst = 3, None = 4 };

class ObjectCursor : public engine::Component {
  ENGINE_COMPONENT(ObjectCursor)
 public:
  /// The id published while the object is aimed at.
  uint16_t ObjectId = 0;

  // [SECTION] Designer data
  const CursorProfile* profile = nullptr;
  EPredictBy predictBy = EPredictBy::Physics;
  float sizeFactor = 1000;

  // [SECTION] Run-time
  engine::Ref<engine::GameObject> cursorUI;
  engine::Ref<PredictCursorUI> cursorPredict;
  engine::Ref<CursorManager> manager;
  engine::Ref<CursorUI> cUI;
  engine::Ref<ZHealth> health;
  engine::Ref<engine::Rigidbody> rb;
  bool initiated = false;
  engine::Vector3 screenPos{0, 0, 0};
  bool onScreen = false;
  engine::Vector3 centerPos{0, 0, 0};
  float objSize = 0;
  float defSize = 0;
  engine::Vector3 PredictPos2{0, 0, 0};  ///< the aim point for the selected weapon
  engine::Vector3 predictPos{0, 0, 0};   ///< where the marker is drawn
  engine::Vector3 offScreenPos{-100, -100, 0};

  bool OnScreen() const { return onScreen; }
  /// Whether a screen point (x, y, depth) lies on screen: in front of the camera and inside the
  /// borders, lower bounds included, upper bounds excluded.
  static bool IsOnScreen(const engine::Vector3& point);
  /// Where the off-screen arrow goes, from the screen centre, for a projected point.
  static engine::Vector3 ArrowOffset(const engine::Vector3& point);

  /// The lead point on this object for a shooter at `shooter` firing at `speed`.
  engine::Vector3 PredictPositionForBot(const engine::Vector3& shooter, float speed) const;
  /// The lead point for the player's selected weapon; also moves the marker's point.
  engine::Vector3 PredictPosition2();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void Init();
  /// The object's velocity for the lead; false when it has none worth leading.
  bool LeadVelocity(engine::Vector3& velocity) const;
  void CheckPosition();
  void SwitchToScreen(bool toScreen);
  void UpdateUISize();
  void RotateArrow();
  void OnHealthChanged(float fraction);
  engine::Camera* Cam() const;

  engine::Subscription healthSubscription_;
};

}  // namespace spacetd

// SmartCamera: the battle camera of every mode. It moves the on-screen aim cursor with finger
// drags, turns the camera rig toward the side where the cursor is, and each fixed step turns
// the cursor into a world aim point, which it publishes with the aimed ship's id for the
// selected turret's tracking. It also offers a first-person view from the selected turret,
// steered with an on-screen joystick.
//
// The rig is three nested objects: the anchor (cameraPosition, placed above the selected slot),
// its child the rotation object (cameraRotation, turned by yaw and pitch), and the main camera,
// the rotation object's child, pulled back behind it in third person.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class CursorManager;
class Joystick;
class PredictCursorUI;
class UpgradeTurret;
class ZTurretSystem;

enum class ECameraView : uint8_t { FirstPerson = 0, ThirdPerson = 1 };
enum class EJoystick : uint8_t { Fixed = 0, Floating = 1 };

class SmartCamera : public engine::Component {
  ENGINE_COMPONENT(SmartCamera)
 public:
  /// The aimed ship id while aiming at the ray's point.
  static constexpr uint16_t kNoShip = 65535;

  // [SECTION] What the camera publishes
  static SmartCamera* Instance() { return instance_.Get(); }
  static uint16_t aimShipId;
  static engine::Ref<PredictCursorUI> aimCursor;
  /// Aiming at lead markers is allowed (while a turret is assigned).
  static bool aimPredict;
  /// The view is third person, or the assigned turret has no first-person viewpoint.
  static bool UseThirdView;
  /// The aim point, world space.
  static engine::Vector3 CameraTarget;
  /// Where the anchor should be: the selected slot's position, written by the scene hubs.
  static engine::Vector3 CameraPosition;
  static engine::Ref<ZTurretSystem> PlayerTurretSystem;
  static ECameraView CameraView;

  // [SECTION] Designer data
  engine::Ref<engine::RectTransform> playerCursor;
  engine::Ref<Joystick> fixedJoystick;
  engine::Ref<Joystick> floatingJoystick;
  /// Share of the screen width and height kept free of the cursor at each edge.
  float borderPercent = 0.1f;
  bool checkCollisions = false;
  uint32_t layerCollision = 0;  ///< obstacles between the rig and the camera
  uint32_t layerMask = ~(1u << 2);  ///< what the aim ray hits (every layer but "Ignore Raycast")
  float camMoveSpeed = 15;
  float camHeight = 3.3f;
  float cameraDistance = 6;  ///< how far behind the rotation object the camera sits in third person
  float raycastDistance = 300;
  engine::Ref<engine::Transform> cameraPosition;
  engine::Ref<engine::Transform> cameraRotation;
  engine::Ref<engine::Camera> mainCamera;  ///< the rotation object's child; the main camera when unset
  float rotationAngleSpeed = 100;  ///< degrees per second
  float limitVerticalAngle = 40;
  /// The rig's turning response to the cursor's offset from the centre (-1..1).
  engine::AnimationCurve camMotionCurve = engine::AnimationCurve::Linear(-1, 1, 1, 1);

  // [SECTION] Operations
  void InitInstance() { instance_ = this; }
  void Init();
  void SetView(ECameraView view);
  void SetFixedJoystick(bool fixed);
  /// Makes the camera serve that turret (none: the spot alone).
  void AssignTurret(engine::Transform* spot, UpgradeTurret* turret);
  /// Turns the rig to face the rotation.
  void LookAt(const engine::Quaternion& rotation);
  void LookHorizontalAt(const engine::Quaternion& rotation);
  void SetLocalYAngle(const engine::Quaternion& rotation);
  engine::Quaternion DesiredRotation() const { return engine::Quat::Euler(angleY_, angleX_, 0); }
  engine::Vector3 DesiredPosition() const { return engine::Vec3::Up * camHeight; }
  static bool IsPointerOverUIObject(const engine::Vector2& screenPosition);

  /// Moves the aim cursor by a drag in pixels, times the sensitivity setting, within the borders.
  void MoveCursor(float dx, float dy);
  /// Puts the cursor on a screen point (kept within the borders).
  void PlaceCursor(const engine::Vector2& screenPoint);
  engine::Vector3 cursorPosition() const { return pos_; }
  float yaw() const { return angleX_; }
  float pitch() const { return angleY_; }
  float zDistance() const { return zDistance_; }
  bool fingering() const { return fingering_; }
  UpgradeTurret* playerTurret() const;
  engine::Transform* playerSpot() const { return playerSpot_.Get(); }
  Joystick* currentJoystick() const;
  EJoystick joystickMode() const { return joystickMode_; }
  engine::Camera* camera() const;

  void SetScreenBorders();
  void UpdateModeRotate();
  /// Fingers drag the cursor; a desktop mouse places it where the pointer is (FollowMouse).
  void HandleCursorMovement();
  void FollowMouse();
  void RaycastCamera();

  void Start() override;
  void FixedUpdate() override { RaycastCamera(); }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void MoveAnchor();
  void PullBack();
  void ShowCursor();

  // Cursor bounds, in pixels.
  float borderWidth_ = 0, borderHeight_ = 0, widthSize_ = 0, heightSize_ = 0;
  float centerX_ = 0, centerY_ = 0, minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  engine::Vector3 halfScreen_{0, 0, 0};
  engine::Vector3 pos_{0, 0, 0};
  float playerX_ = 0, playerY_ = 0;
  float angleX_ = 0;  // yaw
  float angleY_ = 0;  // pitch
  float zDistance_ = 6;
  engine::Quaternion defCamRot_{1, 0, 0, 0};
  EJoystick joystickMode_ = EJoystick::Fixed;
  engine::Ref<Joystick> currentJoystick_;
  engine::Ref<engine::Transform> fpsTransform_;
  engine::Ref<engine::Transform> playerSpot_;
  engine::Ref<UpgradeTurret> playerTurret_;
  engine::Ref<CursorManager> cursorManager_;
  bool fingering_ = false;
  int fingerId_ = -1;

  static engine::Ref<SmartCamera> instance_;
};

}  // namespace spacetd

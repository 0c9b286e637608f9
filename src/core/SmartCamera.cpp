// SmartCamera.
#include "core/SmartCamera.h"

#include <cmath>

#include "core/BattleHub.h"
#include "core/CursorManager.h"
#include "core/CursorUI.h"
#include "core/Joystick.h"
#include "core/MatchHub.h"
#include "core/ObjectCursor.h"
#include "core/PlayerSettings.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

namespace spacetd {

// Turns one screen-space cursor into a rig rotation, a camera distance and a world aim point, and
// shares the result through the static members defined here. LateUpdate takes cursor input, turns
// the rig by the cursor's offset, eases the anchor to its slot and then places the camera.
// RaycastCamera, on the fixed step, reads the same pos_ and writes the aim. AssignTurret and
// SetView choose the path: given a turret viewpoint in first person, LateUpdate follows that
// viewpoint and the joystick steers the turret.
engine::Ref<SmartCamera> SmartCamera::instance_;
uint16_t SmartCamera::aimShipId = 0;
engine::Ref<PredictCursorUI> SmartCamera::aimCursor;
bool SmartCamera::aimPredict = false;
bool SmartCamera::UseThirdView = false;
engine::Vector3 SmartCamera::CameraTarget{0, 0, 0};
engine::Vector3 SmartCamera::CameraPosition{0, 0, 0};
engine::Ref<ZTurretSystem> SmartCamera::PlayerTurretSystem;
ECameraView SmartCamera::CameraView = ECameraView::ThirdPerson;

UpgradeTurret* SmartCamera::playerTurret() const { return playerTurret_.Get(); }
Joystick* SmartCamera::currentJoystick() const { return currentJoystick_.Get(); }

engine::Camera* SmartCamera::camera() const {
  if (engine::Camera* own = mainCamera.Get()) return own;
  return engine::Camera::main();
}

// Another camera may have taken over through InitInstance, so the pointer is cleared only while it
// still names this one.
void SmartCamera::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

// [SECTION] Set-up and views

void SmartCamera::Init() { SetView(PlayerSettings::FPS ? ECameraView::FirstPerson : ECameraView::ThirdPerson); }

// UpdateModeRotate divides by centerX_ and centerY_ and reads pos_, so the borders and the centred
// cursor have to be set before it runs.
void SmartCamera::Start() {
  cursorManager_ = CursorManager::GetInstance();
  SetScreenBorders();
  halfScreen_ = engine::Vector3(static_cast<float>(engine::Screen::width / 2),
                                static_cast<float>(engine::Screen::height / 2), 0);
  pos_ = halfScreen_;
  ShowCursor();
  if (cameraRotation) defCamRot_ = cameraRotation->localRotation();
  UpdateModeRotate();
  zDistance_ = cameraDistance;
}

void SmartCamera::SetView(ECameraView view) {
  CameraView = view;
  if (view == ECameraView::ThirdPerson) {
    // In first person LateUpdate turns the rig but leaves angleX_ and angleY_ behind. Reading them
    // back from the rig lets third person go on from where the player was looking.
    if (cameraRotation) LookAt(cameraRotation->rotation());
  } else {
    // The aim ray passes through the screen centre in first person.
    pos_ = halfScreen_;
    ShowCursor();
  }
  UseThirdView = !fpsTransform_ || view == ECameraView::ThirdPerson;
  checkCollisions = UseThirdView;
  // A turret without a viewpoint keeps the third-person pull-back whatever the view says.
  zDistance_ = UseThirdView ? cameraDistance : 0.0f;
  SetFixedJoystick(PlayerSettings::FixedJoystick);
}

// Reads CameraView and UseThirdView, so SetView calls it last. In third person both sticks are
// hidden and currentJoystick_ is null.
void SmartCamera::SetFixedJoystick(bool fixed) {
  joystickMode_ = fixed ? EJoystick::Fixed : EJoystick::Floating;
  bool firstPerson = CameraView == ECameraView::FirstPerson && fpsTransform_;
  if (Joystick* stick = fixedJoystick.Get()) stick->gameObject()->SetActive(firstPerson && fixed);
  if (Joystick* stick = floatingJoystick.Get()) stick->gameObject()->SetActive(firstPerson && !fixed);
  currentJoystick_ = UseThirdView ? nullptr : (fixed ? fixedJoystick : floatingJoystick);
}

// The viewpoint must be stored before SetView, which uses it to choose the view. Without a turret
// the camera falls back to third person, while CameraView keeps the requested view.
void SmartCamera::AssignTurret(engine::Transform* spot, UpgradeTurret* turret) {
  playerSpot_ = spot;
  playerTurret_ = turret;
  aimPredict = turret != nullptr;
  ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
  fpsTransform_ = tracking ? tracking->fpsCamera.Get() : nullptr;
  PlayerTurretSystem = tracking;
  SetView(CameraView);
}

// The angles are moved by the shortest turn from the rotation they describe now to the one
// asked for, so the pitch never wraps past its limit.
void SmartCamera::LookAt(const engine::Quaternion& rotation) {
  engine::Vector3 wanted = engine::Quat::EulerAngles(rotation);
  engine::Vector3 current = engine::Quat::EulerAngles(DesiredRotation());
  // Adding a difference keeps the pitch signed. A pitch of -10 stored as 350 would be cut to +40
  // by the limit in UpdateModeRotate.
  angleY_ += engine::Mathf::DeltaAngle(current.x, wanted.x);
  // From a yaw of 350 to a wanted 10 the step is +20, giving 370; yaw has no limit and may run
  // past a full turn.
  angleX_ += engine::Mathf::DeltaAngle(current.y, wanted.y);
}

void SmartCamera::LookHorizontalAt(const engine::Quaternion& rotation) {
  engine::Vector3 wanted = engine::Quat::EulerAngles(rotation);
  engine::Vector3 current = engine::Quat::EulerAngles(DesiredRotation());
  angleX_ += engine::Mathf::DeltaAngle(current.y, wanted.y);
}

void SmartCamera::SetLocalYAngle(const engine::Quaternion& rotation) { angleX_ = engine::Quat::EulerAngles(rotation).y; }

// [SECTION] The cursor

void SmartCamera::SetScreenBorders() {
  float width = static_cast<float>(engine::Screen::width);
  float height = static_cast<float>(engine::Screen::height);
  borderWidth_ = borderPercent * width;
  borderHeight_ = borderPercent * height;
  widthSize_ = width - 2 * borderWidth_;
  heightSize_ = height - 2 * borderHeight_;
  minX_ = borderWidth_;
  maxX_ = width - borderWidth_;
  minY_ = borderHeight_;
  maxY_ = height - borderHeight_;
  // Half sizes are measured from the border: a screen 1000 wide with a border of 100 gives 500 -
  // 100 = 400.
  centerX_ = static_cast<float>(engine::Screen::width / 2) - borderWidth_;
  centerY_ = static_cast<float>(engine::Screen::height / 2) - borderHeight_;
}

void SmartCamera::ShowCursor() {
  if (engine::RectTransform* cursor = playerCursor.Get()) cursor->transform()->SetPosition(pos_);
}

// A step that would reach or cross a border is dropped, not shortened, and each axis is judged
// alone. With maxX_ at 900 and x at 890, a scaled step of 20 leaves x at 890.
void SmartCamera::MoveCursor(float dx, float dy) {
  float x = pos_.x + PlayerSettings::Sensitivity * dx;
  if (minX_ < x && x < maxX_) pos_.x = x;
  float y = pos_.y + PlayerSettings::Sensitivity * dy;
  if (minY_ < y && y < maxY_) pos_.y = y;
  ShowCursor();
}

// The one-pixel margin keeps the point strictly inside the open range MoveCursor accepts: borders
// at 100 and 900 give 101 to 899.
void SmartCamera::PlaceCursor(const engine::Vector2& screenPoint) {
  pos_.x = engine::Mathf::Clamp(screenPoint.x, minX_ + 1, maxX_ - 1);
  pos_.y = engine::Mathf::Clamp(screenPoint.y, minY_ + 1, maxY_ - 1);
  ShowCursor();
}

void SmartCamera::HandleCursorMovement() {
  // A desktop mouse aims by moving, held button or not; drags belong to fingers.
  if (engine::Input::mouseIsPointer()) {
    fingering_ = false;
    FollowMouse();
    return;
  }
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  if (touches.empty()) return;
  if (!fingering_) {
    for (const engine::Touch& touch : touches) {
      // Only the Began phase counts, so a finger that went down on a button cannot take over the
      // aim by sliding off it.
      if (touch.phase != engine::ETouchPhase::Began || IsPointerOverUIObject(touch.position)) continue;
      fingering_ = true;
      fingerId_ = touch.fingerId;
      break;
    }
    return;
  }
  for (const engine::Touch& touch : touches) {
    if (touch.fingerId != fingerId_) continue;
    if (touch.phase == engine::ETouchPhase::Moved && (touch.deltaPosition.x != 0 || touch.deltaPosition.y != 0)) {
      MoveCursor(touch.deltaPosition.x, touch.deltaPosition.y);
    } else if (touch.phase == engine::ETouchPhase::Ended || touch.phase == engine::ETouchPhase::Canceled) {
      fingering_ = false;
    }
    return;
  }
  // The steering finger is gone without an end (the window lost it): steering stops.
  fingering_ = false;
}

// The cursor goes where the mouse is while the mouse is over the play area; over a button or a
// window it stays where it was, so reaching for SHOP does not swing the aim. A still mouse leaves
// it alone too (scripts and the turret switch may have placed it).
void SmartCamera::FollowMouse() {
  engine::Vector2 delta = engine::Input::mouseDelta();
  if (delta.x == 0 && delta.y == 0) return;
  engine::Vector2 at = engine::Input::mousePosition();
  if (IsPointerOverUIObject(at)) return;
  // The pointer's position is used directly, so the sensitivity setting applies to drags and not
  // to the mouse.
  PlaceCursor(at);
}

bool SmartCamera::IsPointerOverUIObject(const engine::Vector2& screenPosition) {
  return BattleHub::IsPointerOverUIObject(screenPosition);
}

// [SECTION] The rig

void SmartCamera::UpdateModeRotate() {
  // Gives the offset from the centre as a share of the half range. With a border of 100 and
  // centerX_ 400, x = 900 gives (900 - 400 - 100) / 400 = 1, and x = 500 gives 0.
  playerX_ = (pos_.x - centerX_ - borderWidth_) / centerX_;
  playerY_ = (pos_.y - centerY_ - borderHeight_) / centerY_;
  float dt = engine::Time::deltaTime();
  // The sign sets the direction and the curve the strength. Where the curve gives 1, 100 degrees
  // per second over a 0.02 s frame turns the rig 2 degrees.
  angleY_ -= engine::Mathf::Sign(playerY_) * rotationAngleSpeed * camMotionCurve.Evaluate(playerY_) * dt;
  angleX_ += engine::Mathf::Sign(playerX_) * rotationAngleSpeed * camMotionCurve.Evaluate(playerX_) * dt;
  if (std::fabs(angleY_) > limitVerticalAngle) angleY_ = engine::Mathf::Sign(angleY_) * limitVerticalAngle;
  if (cameraRotation) cameraRotation->SetLocalRotation(DesiredRotation());
}

void SmartCamera::MoveAnchor() {
  engine::Transform* anchor = cameraPosition.Get();
  if (!anchor) return;
  // Real time, so the rig also settles while the game is paused.
  float t = engine::Mathf::Clamp01(camMoveSpeed * engine::Time::unscaledDeltaTime());
  // At speed 15 a 0.02 s frame covers 0.3 of the remaining gap. The clamp makes a frame longer
  // than 1/15 s land on the target instead of overshooting.
  anchor->SetLocalPosition(engine::Vec3::Lerp(anchor->localPosition(), CameraPosition + engine::Vec3::Up * camHeight, t));
}

void SmartCamera::PullBack() {
  engine::Camera* cam = camera();
  engine::Transform* rig = cameraRotation.Get();
  // In true first person the camera already sits at the turret's viewpoint, so its local position
  // must not be overwritten here.
  if (!cam || !rig || !checkCollisions || !UseThirdView) return;
  engine::Transform& camTransform = *cam->transform();
  engine::RaycastResult hit;
  if (layerCollision != 0 &&
      engine::Physics::Raycast(rig->position(), -camTransform.forward(), hit, zDistance_, layerCollision,
                               engine::QueryTriggerInteraction::Ignore)) {
    // Stops short of the obstacle: a hit at 5 units puts the camera 4 units back.
    camTransform.SetLocalPosition(engine::Vector3(0, 0, -hit.distance * 0.8f));
  } else {
    camTransform.SetLocalPosition(engine::Vector3(0, 0, -zDistance_));
  }
}

// The cursor moves before the rig turns by it, and the anchor moves before PullBack casts its ray
// from the rig's new place.
void SmartCamera::LateUpdate() {
  if (UseThirdView) {
    HandleCursorMovement();
    UpdateModeRotate();
  } else if (engine::Transform* fps = fpsTransform_.Get()) {
    if (cameraRotation) cameraRotation->SetRotation(fps->rotation());
    if (engine::Camera* cam = camera()) cam->transform()->SetPosition(fps->position());
  }
  MoveAnchor();
  PullBack();
}

// [SECTION] The aim

void SmartCamera::RaycastCamera() {
  PredictCursorUI* marker = nullptr;
  CursorManager* cursors = cursorManager_.Get();
  bool found = false;
  if (aimPredict && MatchHub::SelectedWeapon && cursors) {
    found = cursors->FindNearestPredict(pos_, marker);
    aimCursor = marker;
  }
  ObjectCursor* objectCursor = marker ? marker->objectCursor.Get() : nullptr;
  // A marker without an object cursor counts as no marker, and the aim falls through to the camera
  // ray.
  if (found && objectCursor) {
    ZWeapon* weapon = MatchHub::SelectedWeapon.Get();
    engine::Transform* ship = marker->owner.Get();
    // Projectile weapons aim at the predicted point, other weapons at the ship itself. A marker
    // whose ship is gone also uses the predicted point.
    if (weapon->GetWeaponType() == EWeaponType::Projectile || !ship)
      CameraTarget = objectCursor->PredictPos2;
    else
      CameraTarget = ship->position();
    aimShipId = objectCursor->ObjectId;
  } else if (engine::Camera* cam = camera()) {
    engine::Ray ray = cam->ScreenPointToRay(pos_);
    engine::RaycastResult hit;
    bool rayHit = engine::Physics::Raycast(ray, hit, raycastDistance, layerMask, engine::QueryTriggerInteraction::Ignore);
    // A miss aims far out along the ray, so the turret still points where the cursor is.
    CameraTarget = ray.GetPoint(rayHit ? hit.distance : raycastDistance * 100);
    aimShipId = kNoShip;
  }
  BattleHub::aimCursor = aimCursor;
  if (!UseThirdView) {
    ZTurretSystem* tracking = PlayerTurretSystem.Get();
    Joystick* stick = currentJoystick_.Get();
    if (tracking && stick) tracking->TrackJoystick(stick->Direction());
  }
}

}  // namespace spacetd

// ObjectCursor.
#include "core/ObjectCursor.h"

#include <algorithm>
#include <cmath>

#include "core/BattleHub.h"
#include "core/CursorManager.h"
#include "core/CursorProfile.h"
#include "core/CursorUI.h"
#include "core/ZHealth.h"
#include "core/ZTurretSystem.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

namespace {
// Follows one world object with a screen widget that is either a sized frame or an edge arrow,
// plus an optional lead marker. Awake measures the object and subscribes to its health; OnEnable
// obtains the widgets from the cursor manager and OnDisable lets them go. LateUpdate projects the
// object, places the widgets and calls SwitchToScreen when visibility changes, while FixedUpdate
// refreshes the frame size, the arrow angle and the lead. The two share onScreen, centerPos and
// predictPos, so each relies on what the other wrote last.
constexpr float kRadToDeg = 57.29577951308232f;

// Drops the depth that WorldToScreenPoint puts in z, so widgets stay in the plane z = 0.
engine::Vector3 Flat(const engine::Vector3& p) { return engine::Vector3(p.x, p.y, 0); }
}  // namespace

// [SECTION] Screen tests

bool ObjectCursor::IsOnScreen(const engine::Vector3& p) {
  const engine::Vector2& lo = CursorManager::minBorder;
  const engine::Vector2& hi = CursorManager::maxBorder;
  return p.z > 0 && p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y;
}

engine::Vector3 ObjectCursor::ArrowOffset(const engine::Vector3& p) {
  engine::Vector3 c(p.x, p.y, 0);
  // Behind the camera the projection is mirrored through the centre.
  if (p.z < 0) c = -c;
  c -= CursorManager::halfScreen;
  const engine::Vector3& bounds = CursorManager::screenBounds;
  // Dividing by the larger ratio puts the arrow on the border rectangle. With bounds (900, 500)
  // and an offset of (1800, 250) the ratios are 2 and 0.5, so k is 2 and the arrow goes to (900,
  // 125).
  float k = std::max(bounds.y != 0 ? std::fabs(c.y / bounds.y) : 0.0f, bounds.x != 0 ? std::fabs(c.x / bounds.x) : 0.0f);
  // A zero offset has no direction, so the arrow falls back to the right edge.
  return k > 0 ? c / k : engine::Vector3(bounds.x, 0, 0);
}

engine::Camera* ObjectCursor::Cam() const { return engine::Camera::main(); }

// [SECTION] Life cycle

void ObjectCursor::Awake() {
  manager = CursorManager::GetInstance();
  if (!profile) {
    engine::Log::Info("Profile is empty in ObjectCursor script");
    // Init and the per-frame methods read the profile, so without one the component switches
    // itself off and skips Init.
    SetEnabled(false);
    return;
  }
  Init();
}

void ObjectCursor::Init() {
  // A second run would subscribe to the health event twice and lose the first subscription's
  // handle.
  if (initiated) return;
  initiated = true;
  defSize = 0;
  if (auto* renderer = GetComponentInChildren<engine::Renderer>(true)) {
    // The diagonal of the bounds, measured once; later changes to the model do not resize the
    // frame.
    defSize = engine::Vec3::Magnitude(renderer->bounds().size());
  } else if (auto* collider = GetComponentInChildren<engine::Collider>(true)) {
    defSize = engine::Vec3::Magnitude(collider->bounds().size());
  }
  // The numerator of the frame size, which UpdateUISize divides by the camera distance. A diagonal
  // of 20 with sizeFactor 1000 and cursorSize 1 gives 20000.
  objSize = sizeFactor * defSize * profile->cursorSize;
  health = GetComponent<ZHealth>();
  rb = GetComponent<engine::Rigidbody>();
  // The callback captures this, so OnDestroy has to drop it. It stays subscribed while the
  // component is disabled, when OnHealthChanged returns early because cUI is null.
  if (ZHealth* h = health.Get())
    healthSubscription_ = h->OnHealthChanged.Subscribe([this](ZHealth*, float fraction) { OnHealthChanged(fraction); }, this);
}

void ObjectCursor::OnDestroy() {
  if (ZHealth* h = health.Get()) h->OnHealthChanged.Unsubscribe(healthSubscription_);
}

void ObjectCursor::OnEnable() {
  if (!profile || !initiated) return;
  // A scene whose cursor manager came after the ship's first activation.
  if (!manager) manager = CursorManager::GetInstance();
  CursorManager* m = manager.Get();
  if (!m) return;
  if (engine::GameObject* widget = m->GetNewCursor()) {
    cursorUI = widget;
    widget->SetActive(true);
    cUI = widget->GetComponent<CursorUI>();
    if (CursorUI* ui = cUI.Get()) ui->InitCursor(*profile);
  }
  if (profile->predictPosition) {
    if (PredictCursorUI* marker = m->GetNewPredict()) {
      cursorPredict = marker;
      marker->owner = transform();
      marker->objectCursor = this;
      marker->color = profile->cursorColor;
      if (engine::Image* image = marker->image.Get()) {
        image->color = profile->predictColor;
        if (!profile->predictSprite.empty()) image->sprite = profile->predictSprite;
      }
    }
    if (profile->usePredictFunc) {
      PredictPos2 = PredictPosition2();
    } else {
      // With no lead to compute, both points start on the object itself, so the first LateUpdate
      // does not draw the marker at the world origin.
      PredictPos2 = predictPos = transform()->position();
    }
  }
  // Sets up the frame or the arrow at once, because LateUpdate calls SwitchToScreen only when
  // visibility changes.
  CheckPosition();
}

// Hides the widgets and forgets them. The null cursorUI makes LateUpdate and FixedUpdate return
// early until OnEnable asks the manager for widgets again.
void ObjectCursor::OnDisable() {
  if (engine::GameObject* widget = cursorUI.Get()) widget->SetActive(false);
  if (PredictCursorUI* marker = cursorPredict.Get()) marker->gameObject()->SetActive(false);
  cursorUI = nullptr;
  cursorPredict = nullptr;
  cUI = nullptr;
}

void ObjectCursor::OnHealthChanged(float fraction) {
  CursorUI* ui = cUI.Get();
  if (!ui) return;
  ui->UpdateHealth(fraction);
  engine::GameObject* bar = ui->ParentHealth.Get();
  // A hit taken off screen leaves the bar hidden; SwitchToScreen shows it when the object comes
  // back into view.
  if (fraction < 1 && onScreen && bar && !bar->activeSelf()) bar->SetActive(true);
}

// [SECTION] On and off screen

void ObjectCursor::CheckPosition() {
  engine::Camera* cam = Cam();
  if (!cam) return;
  screenPos = cam->WorldToScreenPoint(transform()->position());
  onScreen = IsOnScreen(screenPos);
  CursorUI* ui = cUI.Get();
  engine::Image* image = ui ? ui->cursorImage.Get() : nullptr;
  if (onScreen) {
    if (cursorUI) cursorUI->transform().SetRotation(engine::Quaternion(1, 0, 0, 0));
    UpdateUISize();
    if (image && profile->showCursorSprite) {
      image->sprite = profile->cursorSprite;
      image->color = profile->cursorColor;
    }
    if (ui) ui->UpdateHealth(1);
  } else {
    centerPos = ArrowOffset(screenPos);
    if (image) {
      image->sprite = profile->rightArrow;
      image->SetNativeSize();
      image->color = profile->arrowColor;
    }
    RotateArrow();
    // Parks the marker at offScreenPos, since a lead point has no use while the object is out of
    // view.
    if (PredictCursorUI* marker = cursorPredict.Get()) marker->transform()->SetPosition(offScreenPos);
  }
  if (image) image->SetEnabled((!onScreen && profile->showArrow) || profile->showCursorSprite);
}

void ObjectCursor::SwitchToScreen(bool toScreen) {
  onScreen = toScreen;
  CursorUI* ui = cUI.Get();
  engine::Image* image = ui ? ui->cursorImage.Get() : nullptr;
  engine::GameObject* bar = ui ? ui->ParentHealth.Get() : nullptr;
  if (toScreen) {
    // Frame and arrow share one widget, so the angle left by RotateArrow has to be reset here.
    if (cursorUI) cursorUI->transform().SetRotation(engine::Quaternion(1, 0, 0, 0));
    UpdateUISize();
    if (image && profile->showCursorSprite) {
      image->sprite = profile->cursorSprite;
      image->color = profile->cursorColor;
    }
    // An object without health counts as unhurt, which keeps its bar hidden.
    float fraction = health ? health->scale() : 1.0f;
    if (ui) ui->UpdateHealth(fraction);
    if (bar && fraction < 1) bar->SetActive(true);
  } else {
    if (image) {
      image->sprite = profile->rightArrow;
      image->SetNativeSize();
      image->color = profile->arrowColor;
    }
    if (bar) bar->SetActive(false);
    if (PredictCursorUI* marker = cursorPredict.Get()) marker->transform()->SetPosition(offScreenPos);
  }
  if (image) image->SetEnabled((!toScreen && profile->showArrow) || profile->showCursorSprite);
}

void ObjectCursor::RotateArrow() {
  if (!cursorUI) return;
  // Zero degrees is the unturned right-pointing sprite; an offset of (0, 500) turns it by 90.
  float angle = std::atan2(centerPos.y, centerPos.x) * kRadToDeg;
  cursorUI->transform().SetRotation(engine::Quat::Euler(0, 0, angle));
}

void ObjectCursor::UpdateUISize() {
  engine::Camera* cam = Cam();
  auto* frame = cursorUI ? engine::RectTransform::Of(cursorUI.Get()) : nullptr;
  if (!cam || !frame) return;
  float distance = engine::Vec3::Distance(cam->transform()->position(), transform()->position());
  // Size falls with distance as apparent size does: an objSize of 20000 gives 50 at distance 400
  // and 25 at 800. At distance zero the undivided value avoids a division by zero.
  float size = distance > 0 ? objSize / distance : objSize;
  frame->SetSizeDelta(engine::Vector2(size, size));
  PredictCursorUI* marker = cursorPredict.Get();
  engine::RectTransform* rect = marker ? marker->rect.Get() : nullptr;
  if (!rect) return;
  // std::clamp needs minPredictSize to be no greater than maxPredictSize.
  float width = std::clamp(size * profile->scalePredictSize, profile->minPredictSize, profile->maxPredictSize);
  rect->SetSizeDelta(engine::Vector2(width, width));
}

// [SECTION] Each frame and step

void ObjectCursor::LateUpdate() {
  if (!profile || !cursorUI) return;
  engine::Camera* cam = Cam();
  if (!cam) return;
  screenPos = cam->WorldToScreenPoint(transform()->position());
  bool nowOnScreen = IsOnScreen(screenPos);
  if (nowOnScreen) {
    cursorUI->transform().SetPosition(Flat(screenPos));
    if (!onScreen) SwitchToScreen(true);
    if (PredictCursorUI* marker = cursorPredict.Get())
      marker->transform()->SetPosition(Flat(cam->WorldToScreenPoint(predictPos)));
    return;
  }
  // Switching comes first to put the arrow sprite in place; its angle follows in the next
  // FixedUpdate, which reads the centerPos stored below.
  if (onScreen) SwitchToScreen(false);
  centerPos = ArrowOffset(screenPos);
  cursorUI->transform().SetPosition(CursorManager::halfScreen + centerPos);
}

void ObjectCursor::FixedUpdate() {
  if (!profile || !cursorUI) return;
  if (!onScreen) {
    RotateArrow();
    return;
  }
  UpdateUISize();
  if (profile->predictPosition && profile->usePredictFunc && BattleHub::ShooterTransform) {
    PredictPos2 = PredictPosition2();
  } else {
    // Without a shooter or a computed lead, the aim point and the marker both sit on the object.
    PredictPos2 = predictPos = transform()->position();
  }
}

// [SECTION] Leads

bool ObjectCursor::LeadVelocity(engine::Vector3& velocity) const {
  switch (predictBy) {
    case EPredictBy::Physics:
      velocity = rb ? rb->velocity : engine::Vector3(0, 0, 0);
      // The threshold applies to the squared speed, so bodies slower than about 0.32 units per
      // second get no lead.
      return engine::Vec3::SqrMagnitude(velocity) >= 0.1f;
    case EPredictBy::ConstShipSpeed:
    case EPredictBy::NetConst:
      // This mode reports success even at zero speed, unlike the two that test a threshold.
      velocity = transform()->forward() * (health ? health->LeadSpeed(false) : 0.0f);
      return true;
    case EPredictBy::NetSpeed:
      velocity = transform()->forward() * (health ? health->LeadSpeed(true) : 0.0f);
      return engine::Vec3::SqrMagnitude(velocity) >= 0.5f;
    case EPredictBy::None:
      return false;
  }
  return false;
}

namespace {
engine::Vector3 UnitToward(const engine::Vector3& from, const engine::Vector3& to) {
  engine::Vector3 d = to - from;
  float length = engine::Vec3::Magnitude(d);
  // Points that nearly coincide give a zero vector instead of dividing by a length close to zero.
  return length > 0.00001f ? d / length : engine::Vector3(0, 0, 0);
}
}  // namespace

engine::Vector3 ObjectCursor::PredictPositionForBot(const engine::Vector3& shooter, float speed) const {
  engine::Vector3 target = transform()->position();
  engine::Vector3 velocity;
  if (!LeadVelocity(velocity)) return target;
  // The target's velocity less the shot speed along the line of sight, as the turrets lead.
  engine::Vector3 relative = velocity - UnitToward(shooter, target) * speed;
  float t = ZTurretSystem::FirstOrderInterceptTime(speed, target - shooter, relative);
  // For a target at (0, 0, 100) moving at (10, 0, 0) and a shot speed of 50 from the origin,
  // relative is (10, 0, -50). A time of 1 would then give (10, 0, 50), a point nearer the shooter
  // than the target is but ahead of its motion.
  return target + t * relative;
}

engine::Vector3 ObjectCursor::PredictPosition2() {
  engine::Vector3 target = transform()->position();
  engine::Transform* shooterTransform = BattleHub::ShooterTransform.Get();
  engine::Vector3 velocity;
  if (predictBy == EPredictBy::None) return target;
  if (!shooterTransform || !LeadVelocity(velocity)) {
    predictPos = target;
    return target;
  }
  engine::Vector3 shooter = shooterTransform->position();
  float speed = BattleHub::AmmoSpeed;
  engine::Vector3 relative = velocity - UnitToward(shooter, target) * speed;
  float t = ZTurretSystem::FirstOrderInterceptTime(speed, target - shooter, relative);
  engine::Camera* cam = Cam();
  engine::Vector3 eye = cam ? cam->transform()->position() : shooter;
  // The marker uses the line from the camera, not from the shooter. Moving a point along the
  // camera's own line of sight does not shift it on screen, so only the target's velocity
  // displaces the marker; the shooter's line would add a sideways error when camera and gun are
  // apart.
  predictPos = target + t * (velocity - UnitToward(eye, target) * speed);
  return target + t * relative;
}

}  // namespace spacetd

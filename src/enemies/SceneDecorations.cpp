// Scene decorations.
#include "enemies/SceneDecorations.h"

#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/render/Renderer.h"

namespace spacetd {

// [SECTION] TestRotation

void TestRotation::OnEnable() {
  q = engine::Quat::AngleAxis(engine::Random::Range(0.0f, 360.0f), engine::Vec3::Up);
  timer.Activate(rotTime);
  vBase = engine::Vector3(0, 0, 1) * dist;
  // Serves as the turn axis of the first step only.
  vDir = engine::Random::OnUnitSphere();
}

void TestRotation::FixedUpdate() {
  // The turn axis is the previous offset from the second step on, which gives the wandering orbit.
  q = q * engine::Quat::AngleAxis(rotSpeed * engine::Time::fixedDeltaTime(), vDir);
  // vBase is dist long and turning keeps its length, so the orbit stays at that distance.
  vDir = q * vBase;
  if (engine::Transform* centre = mainObject.Get()) transform()->SetPosition(centre->position() + vDir);
  if (timer.IsFinished()) {
    timer.Activate(rotTime);
    // With randomAngle 45 the yaw is within 22.5 degrees either way. It bends the axis of the next
    // step, not the position just set.
    vDir = engine::Quat::AngleAxis((engine::Random::Value() - 0.5f) * randomAngle, engine::Vec3::Up) * vDir;
  }
}

// [SECTION] MeshAnimation

void MeshAnimation::Awake() {
  if (auto* renderer = GetComponent<engine::Renderer>()) {
    mat_ = renderer->material();
    matColor_ = mat_->GetColor("_Color");
  }
  // Taken once, before Show scales anything, so the pulses do not multiply up.
  defScale_ = transform()->localScale();
  curTime_ = 0;
}

void MeshAnimation::Show(float factor) {
  if (mat_) {
    engine::Color color = matColor_;
    color.a = alphaCurve.Evaluate(factor);
    mat_->SetColor("_Color", color);
  }
  transform()->SetLocalScale(defScale_ * scaleCurve.Evaluate(factor));
}

void MeshAnimation::OnEnable() {
  curTime_ = 0;
  Show(0);
}

void MeshAnimation::FixedUpdate() {
  // A one-shot keeps its last look until OnEnable or Refresh sets the time back to 0.
  if (!looped && curTime_ >= animationTime) return;
  curTime_ += engine::Time::fixedDeltaTime();
  // Subtracting keeps the overshoot: with a length of 1, a time of 1.01 goes on from about 0.01.
  if (looped && curTime_ > animationTime) curTime_ -= animationTime;
  Show(Factor());
}

// [SECTION] EventsOnEnable, FixCamRotation, BackUpRatings

void EventsOnEnable::OnEnable() {
  // Listeners are not called while the application is shutting down.
  if (!isQuit_ && !engine::World::isQuitting()) onEnable.Invoke();
}

void EventsOnEnable::OnDisable() {
  if (!isQuit_ && !engine::World::isQuitting()) onDisable.Invoke();
}

void FixCamRotation::LateUpdate() {
  // Done in LateUpdate, so moves made in this frame's Update are already included.
  if (engine::Transform* followed = target.Get()) transform()->SetPosition(followed->position());
}

void BackUpRatings::Awake() {
  if (engine::GameObject* button = buttonBackUp.Get()) button->SetActive(false);
}

}  // namespace spacetd

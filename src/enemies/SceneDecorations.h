// Small decorations designers put on scene objects: an orbiter (TestRotation), a curve-driven
// pulse of colour and size (MeshAnimation), event relays for enable and disable (EventsOnEnable),
// a follower that keeps its own rotation (FixCamRotation), and two that do nothing of their own
// (BackUpRatings hides its button; CameraController marks a camera).
#pragma once
#include <functional>
#include <memory>

#include "core/Timer.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace spacetd {

class TestRotation : public engine::Component {
  ENGINE_COMPONENT(TestRotation)
 public:
  float dist = 15;
  /// Degrees per second.
  float rotSpeed = 30;
  float rotTime = 3;
  float randomAngle = 45;
  engine::Ref<engine::Transform> mainObject;

  engine::Quaternion q = engine::Quat::Identity;
  Timer timer;
  engine::Vector3 vDir{0, 0, 1}, vBase{0, 0, 1};

  void OnEnable() override;
  void FixedUpdate() override;
};

class MeshAnimation : public engine::Component {
  ENGINE_COMPONENT(MeshAnimation)
 public:
  MeshAnimation() = default;
  MeshAnimation(const MeshAnimation& other)
      : engine::Component(other),
        looped(other.looped),
        animationTime(other.animationTime),
        alphaCurve(other.alphaCurve),
        scaleCurve(other.scaleCurve) {}

  bool looped = true;
  float animationTime = 1;
  engine::AnimationCurve alphaCurve, scaleCurve;

  float Factor() const { return animationTime > 0 ? curTime_ / animationTime : 1.0f; }
  void Refresh() { curTime_ = 0; }

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void Show(float factor);

  float curTime_ = 0;
  std::shared_ptr<engine::Material> mat_;
  engine::Color matColor_ = engine::Color::white;
  engine::Vector3 defScale_{1, 1, 1};
};

class EventsOnEnable : public engine::Component {
  ENGINE_COMPONENT(EventsOnEnable)
 public:
  engine::Event<> onEnable;
  engine::Event<> onDisable;

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override { isQuit_ = true; }

 private:
  bool isQuit_ = false;
};

class FixCamRotation : public engine::Component {
  ENGINE_COMPONENT(FixCamRotation)
 public:
  engine::Ref<engine::Transform> target;
  void LateUpdate() override;
};

class BackUpRatings : public engine::Component {
  ENGINE_COMPONENT(BackUpRatings)
 public:
  engine::Ref<engine::GameObject> buttonBackUp;
  void Awake() override;
  /// Bound to the hidden button; does nothing.
  void CreateBackUp() {}
};

class CameraController : public engine::Component {
  ENGINE_COMPONENT(CameraController)
};

}  // namespace spacetd

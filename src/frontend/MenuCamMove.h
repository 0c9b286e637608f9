// MenuCamMove: the menu camera glides between viewpoints the menu's buttons pick. A glide starts
// with steps of `startSpeed` of the way and each step is `speedSlow` smaller than the one before,
// down to a floor of 0.1 % a step.
#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/math/Math.h"

namespace spacetd {

class MenuCamMove : public engine::Component {
  ENGINE_COMPONENT(MenuCamMove)
 public:
  static constexpr float kMinStep = 0.001f;

  float startSpeed = 0.01f;
  float speedSlow = 0.05f;
  std::vector<engine::Ref<engine::Transform>> waypoints;
  int target = 0;
  engine::Vector3 curPos{0, 0, 0};
  engine::Quaternion curRot = engine::Quat::Identity;
  float f = 0.01f;
  float pos = 0;

  void Awake() override;
  void FixedUpdate() override;
  /// Starts a glide from where the camera stands to viewpoint `index`.
  void StartMove(int index);

 private:
  engine::Transform* Target() const;
};

}  // namespace spacetd

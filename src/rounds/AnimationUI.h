// AnimationUI: a pulse on an interface element, driven by curves on real time (so it runs while
// the game is paused): after a delay it turns, fades and swells cycle after cycle, and with a
// cycle count it switches its object off after the last one.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"

namespace engine {
class Graphic;
}

namespace spacetd {

class AnimationUI : public engine::Component {
  ENGINE_COMPONENT(AnimationUI)
 public:
  float initialDelay = 1;
  float animationTime = 1;
  /// 0: endless.
  int cycles = 0;
  bool changeRotation = true;
  float rotateSpeed = 0;  ///< degrees per second about the local z axis
  bool changeAlpha = true;
  engine::AnimationCurve alphaCurve;
  bool changeScale = true;
  engine::Vector3 scaleAxes{1, 1, 1};
  /// Read at the elapsed seconds of the cycle.
  engine::AnimationCurve scaleCurve;

  float factor() const { return factor_; }
  int loops() const { return loops_; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ApplyAlpha(float value);
  void ApplyScale(float value);

  engine::Ref<engine::Graphic> image_;
  engine::Color imageColor_{1, 1, 1, 1};
  engine::Vector3 defScale_{1, 1, 1};
  float curTime_ = 0, factor_ = 0;
  int loops_ = 0;
  float timeEnabled_ = 0;
};

}  // namespace spacetd

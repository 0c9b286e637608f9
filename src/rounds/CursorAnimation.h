// CursorAnimation: the pulse of a cursor, driven by curves over the fraction of a cycle on real
// time. Looped it pulses for as long as it is shown; unlooped it plays its iterations and holds the
// curves' end look, switching its object off at the end only when told to.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"

namespace engine {
class Graphic;
}

namespace spacetd {

class CursorAnimation : public engine::Component {
  ENGINE_COMPONENT(CursorAnimation)
 public:
  bool animated = false;
  bool looped = true;
  float animationTime = 1;
  int iterations = 1;
  bool disableAfterEnd = false;
  bool changeRotation = true;
  float rotateSpeed = 0;  ///< degrees per second of game time about the local z axis
  bool changeColor = true;
  /// Re-read the graphic's colour at each enable (and give it back at each disable).
  bool initColorOnEnable = false;
  engine::AnimationCurve alphaCurve;
  bool changeScale = true;
  engine::AnimationCurve scaleCurve;

  /// The current fraction of the cycle.
  float Factor() const { return factor_; }
  int Iteration() const { return iter_; }
  /// Starts again from the first cycle.
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Running() const { return looped || iter_ < iterations; }
  void Advance(float realDelta);
  void Apply();

  engine::Ref<engine::Graphic> image_;
  engine::Color imageColor_{1, 1, 1, 1};
  engine::Vector3 defScale_{1, 1, 1};
  float curTime_ = 0, factor_ = 0;
  int iter_ = 0;
};

}  // namespace spacetd

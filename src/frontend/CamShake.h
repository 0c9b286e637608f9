// CamShake: a decaying random offset for a camera to add to its position. A shake picks a new
// random offset every shakeDelay seconds, shrinking to nothing over shakeTime; shaking again
// during a shake restarts its decay.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class CamShake : public engine::Component {
  ENGINE_COMPONENT(CamShake)
 public:
  CamShake() = default;
  CamShake(const CamShake& other)
      : engine::Component(other), shakeTime(other.shakeTime), shakeDist(other.shakeDist), shakeDelay(other.shakeDelay) {}

  float shakeTime = 0.5f;
  float shakeDist = 1;
  float shakeDelay = 0.1f;

  engine::Vector3 shakeVect{0, 0, 0};
  float curDist = 0, maxDist = 1;
  float curTime = 0, maxTime = 2;

  /// The registered instance; none once it is destroyed.
  static CamShake* GetInstance() { return instance_.Get(); }
  void Shake();
  bool IsShaking() const { return IsRunning(routine_); }

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine Shaking();

  engine::RoutineHandle routine_;
  static inline engine::Ref<CamShake> instance_;
};

}  // namespace spacetd

// ScriptableEnviroment: one designer-made step of the co-op voyage (a warp jump, a wait, a
// field, a wave round, a rescue, a boss, the victory). The step sequence activates the steps
// in order; each step's own rules override these operations.
#pragma once
#include "platform/engine/Routine.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class EnviromentManager;

class ScriptableEnviroment : public engine::ScriptableObject {
 public:
  float delayTime = 1;
  bool IsCompleted = false;
  EnviromentManager* _manager = nullptr;

  virtual void Initialize(EnviromentManager* manager) { _manager = manager; }
  virtual void Destroy() {}
  /// `startTime`: the server time at which the master started the step.
  virtual void Activate(double startTime) {
    (void)startTime;
    IsCompleted = false;
  }
  virtual void Tick() {}
  virtual void Deactivate() {}
  virtual bool HasCoroutine() { return false; }
  virtual engine::Routine CustomCoroutine();

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

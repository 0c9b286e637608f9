// StateMachineBehaviour: code attached to an animator state, entered, updated and left by the animator.
#pragma once
#include <memory>
#include <string>

#include "platform/storage/ScriptableObject.h"

namespace engine {

class Animator;

struct AnimatorStateInfo {
  float timeInState = 0;  ///< seconds of fixed steps since the state was entered
  int stateIndex = -1;
  std::string name;
};

/// Declares the copy every handler needs; put it first in the class body.
#define ENGINE_STATE_HANDLER(Type)                                                                       \
 public:                                                                                                \
  std::unique_ptr<::engine::StateMachineBehaviour> Clone() const override { return std::make_unique<Type>(*this); } \
                                                                                                        \
 private:

/// Handler classes are registered by name with AssetRegistry::Register<T>("Name") and configured
/// from the controller's JSON through Load. Each animator gets its own copies, kept for the
/// animator's life (a pooled object reuses its handlers).
class StateMachineBehaviour : public ScriptableObject {
 public:
  virtual std::unique_ptr<StateMachineBehaviour> Clone() const = 0;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  /// A hint that this handler's OnStateUpdate comes soon: the animators' walk calls it for the
  /// handlers a few animators ahead, stage 0 first, then 1, 2 and 3 as the update comes nearer, so
  /// a handler may ask the memory for what its update will read (its own lines first, then what
  /// they point at, and so on). It must change nothing and may be skipped.
  virtual void PrefetchUpdate(int stage) const { (void)stage; }
};

}  // namespace engine

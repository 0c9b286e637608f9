// Animator: runs a controller's state machine on its object, one step per fixed step.
//
// Each fixed step: on the first step after enabling, the start state is entered; otherwise the
// first transition whose conditions hold is taken (the old state's handlers are left, then the
// new state's entered); a step that neither enters nor leaves updates the current state's handlers.
// Enabling resets the parameters to their defaults and the machine to the start state.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/GameObject.h"

namespace engine {

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  Animator() = default;
  Animator(const Animator& other);

  void SetController(const AnimatorController* controller);
  const AnimatorController* controller() const { return controller_; }

  void SetBool(const std::string& name, bool value) { Set(name, value ? 1.0f : 0.0f); }
  bool GetBool(const std::string& name) const { return Get(name) != 0; }
  void SetInteger(const std::string& name, int value) { Set(name, static_cast<float>(value)); }
  int GetInteger(const std::string& name) const { return static_cast<int>(Get(name)); }
  void SetFloat(const std::string& name, float value) { Set(name, value); }
  float GetFloat(const std::string& name) const { return Get(name); }
  void SetTrigger(const std::string& name) { Set(name, 1); }
  void ResetTrigger(const std::string& name) { Set(name, 0); }
  bool HasParameter(const std::string& name) const;

  const std::string& CurrentStateName() const;
  bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
  const AnimatorStateInfo& CurrentStateInfo() const { return info_; }

  /// The first handler of type T in any state (this animator's own copy).
  template <class T>
  T* GetBehaviour() const {
    for (auto& state : handlers_)
      for (auto& h : state)
        if (auto* t = dynamic_cast<T*>(h.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (auto& state : handlers_)
      for (auto& h : state)
        if (auto* t = dynamic_cast<T*>(h.get())) out.push_back(t);
    return out;
  }

  /// Back to the defaults and the start state (entered on the next step).
  void Rebind();
  /// One step of `dt` seconds; the loop calls it once per fixed step for each enabled animator.
  void Step(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void StepAll();

 private:
  // The parameter values: a few live inside the animator, so a step reads them from the lines it
  // already holds; controllers with more spill to the heap.
  class Values {
   public:
    Values() = default;
    Values(const Values& other) { *this = other; }
    Values& operator=(const Values& other);
    void Assign(const std::vector<AnimatorParameter>& parameters);
    float* data() { return count_ <= kInline ? inline_ : spilled_.data(); }
    const float* data() const { return count_ <= kInline ? inline_ : spilled_.data(); }
    float& operator[](size_t i) { return data()[i]; }
    float operator[](size_t i) const { return data()[i]; }

   private:
    static constexpr uint32_t kInline = 4;
    float inline_[kInline] = {};
    uint32_t count_ = 0;
    std::vector<float> spilled_;
  };

  void Set(const std::string& name, float value);
  float Get(const std::string& name) const;
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void MakeHandlers();
  void MakeFlat();
  /// Asks the memory for the lines a step reads of this animator.
  void PrefetchStep() const;
  /// Points the current-state view at `state`'s handlers (none for -1).
  void ShowState(int state);
  void Enter(int state);
  void Leave();

  // What a step reads comes first, next to the component's flags (up to the state info's time).
  const AnimatorController* controller_ = nullptr;
  // The current state's first handler (kept here, so a one-handler state needs no other line)
  // and how many it has.
  StateMachineBehaviour* firstHandler_ = nullptr;
  uint32_t currentCount_ = 0;
  int current_ = -1;
  uint32_t stateCount_ = 0;  // handlers_.size()
  Values values_;
  AnimatorStateInfo info_;
  // The current state's handlers, straight from the flat list.
  StateMachineBehaviour* const* currentHandlers_ = nullptr;
  // Every state's handlers in state order, and where each state's run starts (one more entry
  // than states). The pointers are owned by handlers_.
  std::vector<StateMachineBehaviour*> flat_;
  std::vector<uint32_t> stateStart_;
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> handlers_;
  uint64_t order_ = 0;
};

}  // namespace engine

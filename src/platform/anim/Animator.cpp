// Animator.
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
uint64_t nextOrder = 1;
// Enabled animators in creation order: the order they step in.
std::vector<std::pair<uint64_t, Ref<Animator>>>& Enabled() {
  static std::vector<std::pair<uint64_t, Ref<Animator>>> enabled;
  return enabled;
}
void InstallHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::AddHook(EPhase::FixedStep, 0, [] { Animator::StepAll(); });
}
const std::string kNoState;
}  // namespace

Animator::Animator(const Animator& other)
    : Component(other), controller_(other.controller_), values_(other.values_), order_(nextOrder++) {
  MakeHandlers();
  // Copies keep their handlers' settings, not the source's progress.
  for (size_t s = 0; s < handlers_.size() && s < other.handlers_.size(); ++s)
    for (size_t h = 0; h < handlers_[s].size() && h < other.handlers_[s].size(); ++h)
      handlers_[s][h] = other.handlers_[s][h]->Clone();
}

void Animator::SetController(const AnimatorController* controller) {
  controller_ = controller;
  MakeHandlers();
  Rebind();
}

void Animator::MakeHandlers() {
  handlers_.clear();
  if (!controller_) return;
  for (const AnimatorState& state : controller_->states) {
    std::vector<std::unique_ptr<StateMachineBehaviour>> copies;
    for (auto& prototype : state.handlers) copies.push_back(prototype->Clone());
    handlers_.push_back(std::move(copies));
  }
}

void Animator::Rebind() {
  values_.clear();
  if (controller_)
    for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  current_ = -1;
  info_ = {};
}

bool Animator::HasParameter(const std::string& name) const {
  return controller_ && controller_->ParameterIndex(name) >= 0;
}

void Animator::Set(const std::string& name, float value) {
  int index = controller_ ? controller_->ParameterIndex(name) : -1;
  if (index < 0) {
    Log::Warning("Animator on \"" + gameObject()->name + "\" has no parameter \"" + name + "\"");
    return;
  }
  values_[static_cast<size_t>(index)] = value;
}

float Animator::Get(const std::string& name) const {
  int index = controller_ ? controller_->ParameterIndex(name) : -1;
  return index < 0 ? 0.0f : values_[static_cast<size_t>(index)];
}

const std::string& Animator::CurrentStateName() const {
  return controller_ && current_ >= 0 ? controller_->states[static_cast<size_t>(current_)].name : kNoState;
}

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  for (const AnimatorCondition& c : transition.conditions) {
    float v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case EConditionMode::If: ok = v != 0; break;
      case EConditionMode::IfNot: ok = v == 0; break;
      case EConditionMode::Greater: ok = v > c.threshold; break;
      case EConditionMode::Less: ok = v < c.threshold; break;
      case EConditionMode::Equals: ok = v == c.threshold; break;
      case EConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::Enter(int state) {
  current_ = state;
  info_ = {controller_->states[static_cast<size_t>(state)].name, state, 0};
  auto& handlers = handlers_[static_cast<size_t>(state)];
  for (size_t i = 0; i < handlers.size() && current_ == state; ++i) handlers[i]->OnStateEnter(*this, info_);
}

void Animator::Leave() {
  int state = current_;
  auto& handlers = handlers_[static_cast<size_t>(state)];
  for (auto& h : handlers) h->OnStateExit(*this, info_);
}

void Animator::Step(float dt) {
  if (!controller_ || handlers_.empty()) return;
  if (current_ < 0) {
    Enter(controller_->startState);
    return;
  }
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from >= 0 && t.from != current_) continue;
    if (t.to == current_ && !t.canTransitionToSelf) continue;
    if (!ConditionsHold(t)) continue;
    // Triggers are used up by the transition that reads them.
    for (const AnimatorCondition& c : t.conditions)
      if (controller_->parameters[static_cast<size_t>(c.parameter)].type == EParameterType::Trigger)
        values_[static_cast<size_t>(c.parameter)] = 0;
    Leave();
    Enter(t.to);
    return;
  }
  info_.timeInState += dt;
  auto& handlers = handlers_[static_cast<size_t>(current_)];
  for (auto& h : handlers) {
    h->OnStateUpdate(*this, info_);
    if (!isActiveAndEnabled()) return;  // a handler may end the object's life
  }
}

void Animator::Awake() {
  if (!order_) order_ = nextOrder++;
}

void Animator::OnEnable() {
  InstallHook();
  Rebind();
  auto& enabled = Enabled();
  auto at = std::lower_bound(enabled.begin(), enabled.end(), order_,
                             [](const auto& entry, uint64_t order) { return entry.first < order; });
  enabled.insert(at, {order_, Ref<Animator>(this)});
}

void Animator::OnDisable() {
  auto& enabled = Enabled();
  enabled.erase(std::remove_if(enabled.begin(), enabled.end(), [this](const auto& e) { return e.first == order_; }),
                enabled.end());
}

void Animator::StepAll() {
  float dt = Time::fixedDeltaTime();
  // A step may enable or disable animators; walk a snapshot and skip the ones gone meanwhile.
  auto snapshot = Enabled();
  for (auto& [order, ref] : snapshot) {
    Animator* animator = ref.Get();
    if (animator && animator->isActiveAndEnabled()) animator->Step(dt);
  }
}

}  // namespace engine

// Animator.
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Prefetch.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
uint64_t nextOrder = 1;

struct Entry {
  uint64_t order;
  Animator* animator;  // alive while listed: an animator is disabled before it is destroyed
  ObjectId id;
};

// Enabled animators in creation order: the order they step in. A step may enable or disable
// animators; it then walks what the list held when the step began (the first change during a
// walk copies it aside), skipping the ones gone meanwhile. A walk that sees no change walks the
// list itself, with no copy.
struct Roster {
  std::vector<Entry> enabled;
  std::vector<Entry> snapshot;
  bool walking = false;
  bool detached = false;  // the walk goes on over `snapshot`

  void BeforeChange() {
    if (walking && !detached) {
      snapshot = enabled;
      detached = true;
    }
  }
};

Roster& TheRoster() {
  static Roster roster;
  return roster;
}

void InstallHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::AddHook(EPhase::FixedStep, 0, [] { Animator::StepAll(); });
}

const std::string kNoState;

// How far ahead of the animator being stepped the walk reaches for the memory of later ones: the
// animators themselves first, their current handlers' first lines once the animator's line
// holding the handler's address has arrived, then the handlers' own hints stage by stage, each a
// little nearer the update than the one before.
constexpr size_t kAnimatorAhead = 12;
constexpr size_t kHandlerAhead = 9;
constexpr size_t kHintAhead[] = {6, 4, 2, 1};
constexpr int kHintStages = 4;
}  // namespace

Animator::Values& Animator::Values::operator=(const Values& other) {
  count_ = other.count_;
  std::copy(std::begin(other.inline_), std::end(other.inline_), inline_);
  spilled_ = other.spilled_;
  return *this;
}

void Animator::Values::Assign(const std::vector<AnimatorParameter>& parameters) {
  count_ = static_cast<uint32_t>(parameters.size());
  spilled_.clear();
  std::fill(std::begin(inline_), std::end(inline_), 0.0f);
  float* out = inline_;
  if (count_ > kInline) {
    spilled_.resize(count_);
    out = spilled_.data();
  }
  for (size_t i = 0; i < count_; ++i) out[i] = parameters[i].defaultValue;
}

Animator::Animator(const Animator& other)
    : Component(other), controller_(other.controller_), values_(other.values_), order_(nextOrder++) {
  MakeHandlers();
  // Copies keep their handlers' settings, not the source's progress.
  for (size_t s = 0; s < handlers_.size() && s < other.handlers_.size(); ++s)
    for (size_t h = 0; h < handlers_[s].size() && h < other.handlers_[s].size(); ++h)
      handlers_[s][h] = other.handlers_[s][h]->Clone();
  MakeFlat();
}

void Animator::SetController(const AnimatorController* controller) {
  controller_ = controller;
  MakeHandlers();
  MakeFlat();
  Rebind();
}

void Animator::MakeHandlers() {
  handlers_.clear();
  if (controller_)
    for (const AnimatorState& state : controller_->states) {
      std::vector<std::unique_ptr<StateMachineBehaviour>> copies;
      for (auto& prototype : state.handlers) copies.push_back(prototype->Clone());
      handlers_.push_back(std::move(copies));
    }
}

void Animator::MakeFlat() {
  flat_.clear();
  stateStart_.clear();
  for (auto& state : handlers_) {
    stateStart_.push_back(static_cast<uint32_t>(flat_.size()));
    for (auto& h : state) flat_.push_back(h.get());
  }
  stateStart_.push_back(static_cast<uint32_t>(flat_.size()));
  stateCount_ = static_cast<uint32_t>(handlers_.size());
  ShowState(current_ < static_cast<int>(stateCount_) ? current_ : -1);
}

void Animator::ShowState(int state) {
  if (state < 0) {
    currentHandlers_ = nullptr;
    currentCount_ = 0;
    firstHandler_ = nullptr;
    return;
  }
  uint32_t begin = stateStart_[static_cast<size_t>(state)];
  currentHandlers_ = flat_.data() + begin;
  currentCount_ = stateStart_[static_cast<size_t>(state) + 1] - begin;
  firstHandler_ = currentCount_ ? currentHandlers_[0] : nullptr;
}

void Animator::Rebind() {
  if (controller_)
    values_.Assign(controller_->parameters);
  else
    values_.Assign({});
  current_ = -1;
  ShowState(-1);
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
  const float* values = values_.data();
  for (const AnimatorCondition& c : transition.conditions) {
    float v = values[static_cast<size_t>(c.parameter)];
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
  ShowState(state);
  info_.timeInState = 0;
  info_.stateIndex = state;
  info_.name = controller_->states[static_cast<size_t>(state)].name;
  auto& handlers = handlers_[static_cast<size_t>(state)];
  for (size_t i = 0; i < handlers.size() && current_ == state; ++i) handlers[i]->OnStateEnter(*this, info_);
}

void Animator::Leave() {
  int state = current_;
  auto& handlers = handlers_[static_cast<size_t>(state)];
  for (auto& h : handlers) h->OnStateExit(*this, info_);
}

void Animator::Step(float dt) {
  if (!controller_ || stateCount_ == 0) return;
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
  // The view is taken once: a handler that changes the state does not change whom this step updates.
  // The first handler is read from the animator itself, so a one-handler state needs no other line.
  StateMachineBehaviour* const* handlers = currentHandlers_;
  uint32_t count = currentCount_;
  if (count == 0) return;
  firstHandler_->OnStateUpdate(*this, info_);
  if (!isActiveAndEnabled()) return;  // a handler may end the object's life
  for (uint32_t i = 1; i < count; ++i) {
    handlers[i]->OnStateUpdate(*this, info_);
    if (!isActiveAndEnabled()) return;
  }
}

void Animator::PrefetchStep() const {
  PrefetchLines(this, static_cast<size_t>(reinterpret_cast<const char*>(&info_.stateIndex) - reinterpret_cast<const char*>(this)));
}

void Animator::Awake() {
  if (!order_) order_ = nextOrder++;
}

void Animator::OnEnable() {
  InstallHook();
  Rebind();
  Roster& roster = TheRoster();
  roster.BeforeChange();
  auto& enabled = roster.enabled;
  auto at = std::lower_bound(enabled.begin(), enabled.end(), order_,
                             [](const Entry& entry, uint64_t order) { return entry.order < order; });
  enabled.insert(at, Entry{order_, this, GetId()});
}

void Animator::OnDisable() {
  Roster& roster = TheRoster();
  roster.BeforeChange();
  auto& enabled = roster.enabled;
  auto range = std::equal_range(enabled.begin(), enabled.end(), Entry{order_, nullptr, {}},
                                [](const Entry& a, const Entry& b) { return a.order < b.order; });
  enabled.erase(range.first, range.second);
}

void Animator::StepAll() {
  float dt = Time::fixedDeltaTime();
  Roster& roster = TheRoster();
  if (roster.walking) {
    // A step within a step walks a copy of its own.
    std::vector<Entry> copy = roster.enabled;
    for (const Entry& e : copy) {
      Object* object = ObjectRegistry::Resolve(e.id);
      auto* animator = static_cast<Animator*>(object);
      if (animator && animator->isActiveAndEnabled()) animator->Step(dt);
    }
    return;
  }
  struct Walk {
    Roster& roster;
    explicit Walk(Roster& r) : roster(r) { roster.walking = true; }
    ~Walk() {
      roster.walking = false;
      roster.detached = false;
      roster.snapshot.clear();
    }
  } walk(roster);
  size_t count = roster.enabled.size();
  for (size_t i = 0; i < count; ++i) {
    if (!roster.detached) {
      const Entry* list = roster.enabled.data();
      if (i + kAnimatorAhead < count) list[i + kAnimatorAhead].animator->PrefetchStep();
      if (i + kHandlerAhead < count)
        if (StateMachineBehaviour* next = list[i + kHandlerAhead].animator->firstHandler_) {
          __builtin_prefetch(next);
          __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
        }
      for (int stage = 0; stage < kHintStages; ++stage)
        if (i + kHintAhead[stage] < count)
          if (StateMachineBehaviour* next = list[i + kHintAhead[stage]].animator->firstHandler_) next->PrefetchUpdate(stage);
      Animator* animator = list[i].animator;
      if (animator->isActiveAndEnabled()) animator->Step(dt);
    } else {
      Object* object = ObjectRegistry::Resolve(roster.snapshot[i].id);
      auto* animator = static_cast<Animator*>(object);
      if (animator && animator->isActiveAndEnabled()) animator->Step(dt);
    }
  }
}

}  // namespace engine

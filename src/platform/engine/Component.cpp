// Component: enabling, routines and owner look-ups.
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

// Running routines are filed with the scheduler under this component's id, so they are stopped
// here; left alone, one could resume and use a component that is gone.
Component::~Component() { RoutineScheduler::StopAll(GetId()); }

Transform* Component::transform() const { return &gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Under an inactive owner, or before Attach has set one, only the flag changes.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (value)
    World::ActivateComponent(this);
  else
    World::DeactivateComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("Routine not started: \"" + (gameObject_ ? gameObject_->name : std::string("?")) +
                 "\" is inactive");
    return {};
  }
  return RoutineScheduler::Start(GetId(), std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  RoutineScheduler::Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() { RoutineScheduler::StopAll(GetId()); }

namespace {
// The action is taken by value so that it lives in the coroutine's own frame; a reference would
// dangle once Invoke has returned, well before the wait ends.
Routine InvokeAfter(std::function<void()> action, float seconds) {
  co_await Wait::Seconds(seconds);
  action();
}
Routine InvokeEvery(std::function<void()> action, float delay, float repeat) {
  co_await Wait::Seconds(delay);
  for (;;) {
    action();
    // A repeat of zero or less ends the routine after one call. With delay 2 and repeat 0.5 the
    // action runs at about 2, 2.5 and 3 seconds; with repeat 0 only at 2.
    if (repeat <= 0) co_return;
    co_await Wait::Seconds(repeat);
  }
}
}  // namespace

RoutineHandle Component::Invoke(std::function<void()> action, float seconds) {
  return StartRoutine(InvokeAfter(std::move(action), seconds));
}

RoutineHandle Component::InvokeRepeating(std::function<void()> action, float delay, float repeat) {
  return StartRoutine(InvokeEvery(std::move(action), delay, repeat));
}

}  // namespace engine

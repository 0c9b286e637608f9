// WarpTime.
#include "enemies/WarpTime.h"

#include "enemies/EffectsManager.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Times a portal by pausing and resuming its particle simulation. Enabling starts either the
// Timing routine or a single delayed hide, and CloseWarp cancels both before scheduling a hide of
// its own. Calling OpenWarp before the object is enabled makes OnEnable choose the routine even
// when warpTime is short, and it sets the time from which CloseWarp measures.
void WarpTime::SetWarpColor(const engine::Color& value) {
  color = value;
  if (engine::ParticleSystem* ps = warpParticle.Get()) ps->main.startColor = engine::MinMaxColor(value);
}

void WarpTime::OpenWarp() {
  infinite = true;
  timeStamp = engine::Time::time();
}

float WarpTime::SimulationSpeed() const {
  const engine::ParticleSystem* ps = warpParticle.Get();
  return ps ? ps->main.simulationSpeed : 1.0f;
}

void WarpTime::SetSpeed(float speed) {
  if (engine::ParticleSystem* ps = warpParticle.Get()) ps->main.simulationSpeed = speed;
}

void WarpTime::OnEnable() {
  SetSpeed(1);
  if (warpTime - kCycle > 0 || infinite) {
    timing_ = StartRoutine(Timing());
  } else {
    hide_ = Invoke([this] { Destroy(); }, kCycle);
  }
}

void WarpTime::OnDisable() {
  // Both handles are stopped so that a leftover hide cannot switch off the portal after it is
  // enabled again.
  StopRoutine(timing_);
  StopRoutine(hide_);
  SetSpeed(1);
}

engine::Routine WarpTime::Timing() {
  co_await engine::Wait::Seconds(freezeTimeAt);
  SetSpeed(0);
  if (infinite) co_return;
  // With warpTime 5 and freezeTimeAt 2 the portal opens for 2 seconds, holds for 2 and closes in
  // 1, which adds up to 5.
  co_await engine::Wait::Seconds(warpTime - kCycle);
  SetSpeed(1);
  co_await engine::Wait::Seconds(kCycle - freezeTimeAt);
  Destroy();
}

void WarpTime::CloseWarp() {
  if (!gameObject()->activeInHierarchy()) return;
  if (EffectsManager* manager = EffectsManager::GetInstance()) ++manager->closedPortals;
  StopRoutine(timing_);
  StopRoutine(hide_);
  SetSpeed(1);
  const float open = engine::Time::time() - timeStamp;
  // A portal still opening finishes its own cycle; a held one only has its closing part left.
  const float delay = open > kCycle ? kCycle - freezeTimeAt : kCycle - open;
  // With freezeTimeAt 2, a portal closed 1 second after opening hides 2 seconds later, and one
  // closed after 10 seconds hides 1 second later.
  hide_ = Invoke([this] { Destroy(); }, delay);
}

void WarpTime::Destroy() {
  infinite = false;
  gameObject()->SetActive(false);
}

}  // namespace spacetd

// WarpGate.
#include "multiplayer/WarpGate.h"

#include "enemies/BountyProfile.h"
#include "frontend/ConstantRotation2.h"
#include "platform/engine/Time.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

// Keeps a gate's health in step with its level, plays its opening and handles its death. OnEnable
// puts the gate in its resting look, Activate starts the SpinUp routine, and spinDone_ turns true
// when that routine ends. Sync brings a reported death into OnKilled, where the event and the
// bounty are.
engine::Event<> WarpGate::OnGateDestroyed;

void WarpGate::SetLevel(int level) {
  // Taken before maxHealth changes: 150 of 200 is 0.75, so a new maximum of 300 gives 225. A
  // maximum of 0 counts as full health.
  float fraction = maxHealth > 0 ? CurrentHealth() / maxHealth : 1.0f;
  currentLevel = level;
  maxHealth = hull.GetCurrentValue(level);
  SetHealth(fraction * maxHealth);
}

void WarpGate::OnEnable() {
  maxHealth = hull.GetCurrentValue(currentLevel);
  ZHealth::OnEnable();
  if (engine::ParticleSystem* field = warpParticle.Get()) {
    field->gameObject()->SetActive(false);
    field->main.startColor = warpColor;
    // Undoes the freeze that an earlier SpinUp left.
    field->main.simulationSpeed = 1;
  }
  SetRingSpeeds(0, 0);
}

void WarpGate::Activate() {
  if (engine::ParticleSystem* field = warpParticle.Get()) field->gameObject()->SetActive(true);
  spinTime = 0;
  spinDone_ = false;
  StartRoutine(SpinUp());
}

engine::Routine WarpGate::SpinUp() {
  float v = 0;
  while (v < 1) {
    co_await engine::Wait::NextFixed();
    spinTime += engine::Time::fixedDeltaTime();
    // The curves run on the fraction of freezeTimeAt, so 0.88 s of 1.76 s reads them at 0.5; a
    // time of 0 jumps to their end after one step.
    v = freezeTimeAt > 0 ? spinTime / freezeTimeAt : 1.0f;
    SetRingSpeeds(speedOuter.Evaluate(v), speedInner.Evaluate(v));
  }
  co_await engine::Wait::Seconds(delay);
  if (engine::ParticleSystem* field = warpParticle.Get()) field->main.simulationSpeed = 0;
  spinDone_ = true;
}

void WarpGate::SetRingSpeeds(float outer, float inner) {
  if (ConstantRotation2* ring = rotOuter.Get()) ring->rotationSpeed = outer;
  if (ConstantRotation2* ring = rotInner.Get()) ring->rotationSpeed = inner;
}

void WarpGate::OnKilled(bool nuclear) {
  ZHealth::OnKilled(nuclear);
  OnGateDestroyed.Invoke();
  if (bountyProfile) bountyProfile->GivePleasureNet();
}

void WarpGate::Sync(uint8_t percent) {
  if (percent != PercentHealth()) SetPercentHealth(percent);
  // The stream can repeat a 0; the gate switched off below stops here, so its event and bounty
  // come once per death.
  if (percent != 0 || !gameObject()->activeSelf()) return;
  OnKilled(false);
  gameObject()->SetActive(false);
}

}  // namespace spacetd

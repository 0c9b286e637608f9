// ChargeEngines.
#include "enemies/ChargeEngines.h"

namespace spacetd {

// Ties a glow to a countdown; nothing here runs by itself, so the glow goes out only when
// EngineCheck or Charged is called after the time is up.
void ChargeEngines::OnEnable() {
  if (::engine::GameObject* glow = engine.Get()) glow->SetActive(false);
}

void ChargeEngines::StartCharge() {
  timer.Activate(chargeTime);
  if (::engine::GameObject* glow = engine.Get()) glow->SetActive(true);
}

void ChargeEngines::EngineCheck() {
  ::engine::GameObject* glow = engine.Get();
  if (glow && glow->activeSelf() && timer.IsFinished()) glow->SetActive(false);
}

bool ChargeEngines::Charged() {
  EngineCheck();
  return timer.IsFinished();
}

}  // namespace spacetd

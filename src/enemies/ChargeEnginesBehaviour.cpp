// ChargeEnginesBehaviour.
#include "enemies/ChargeEnginesBehaviour.h"

#include "enemies/ChargeEngines.h"

namespace spacetd {

void ChargeEnginesBehaviour::FirstEntry() {
  SuicideShip* own = ship();
  engines = own->GetComponentInChildren<ChargeEngines>(true);
  // Without a target the ship aims where it faces.
  engine::Transform* aimed = own->target.Get();
  targetPosition = aimed ? aimed->position() : Position() + Forward();
}

void ChargeEnginesBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  if (ChargeEngines* charge = engines.Get()) charge->StartCharge();
}

void ChargeEnginesBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Active()) return;
  // A ship without engines to charge is ready at once.
  ChargeEngines* charge = engines.Get();
  if (!charge || charge->Charged()) Finish(animator);
  vDir = targetPosition - Position();
  parts_.TurnToward(engine::Quat::LookRotation(vDir), maxTurn);
}

}  // namespace spacetd

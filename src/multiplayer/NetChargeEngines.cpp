// NetChargeEngines.
#include "multiplayer/NetChargeEngines.h"

#include "enemies/ChargeEngines.h"
#include "multiplayer/NetShip.h"

namespace spacetd {

void NetChargeEngines::FirstEntry() {
  SuicideShip* own = ship();
  netShip = own->GetComponent<NetShip>();
  engines = own->GetComponentInChildren<ChargeEngines>(true);
  // Without a target the ship charges toward where it faces.
  engine::Transform* aimed = own->target.Get();
  targetPosition = aimed ? aimed->position() : Position() + Forward();
}

void NetChargeEngines::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (!Enter(animator)) return;
  if (ChargeEngines* charge = engines.Get()) charge->StartCharge();
  if (NetShip* record = netShip.Get()) record->StartCharge();
}

void NetChargeEngines::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  SuicideShip* own = Active();
  if (!own) return;
  // A ship without engines to charge is ready at once.
  ChargeEngines* charge = engines.Get();
  if (!charge || charge->Charged()) Finish(animator);
  own->RotateToPoint(targetPosition);
}

}  // namespace spacetd

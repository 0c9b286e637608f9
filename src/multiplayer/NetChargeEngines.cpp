// NetChargeEngines.
#include "multiplayer/NetChargeEngines.h"

#include "multiplayer/NetShip.h"

namespace spacetd {

void NetChargeEngines::FirstEntry() {
  ChargeEnginesBehaviour::FirstEntry();
  // Kept from the first entry on, so that later entries only read the reference.
  netShip = ship()->GetComponent<NetShip>();
}

void NetChargeEngines::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  ChargeEnginesBehaviour::OnStateEnter(animator, state);
  // The base entry has run by now; an inactive ship's record stays unmarked.
  if (!Active()) return;
  if (NetShip* record = netShip.Get()) record->StartCharge();
}

}  // namespace spacetd

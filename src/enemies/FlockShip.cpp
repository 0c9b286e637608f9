// FlockShip.
#include "enemies/FlockShip.h"

#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"

namespace spacetd {

void FlockShip::Awake() {
  SpaceShip::Awake();
  // A ship spawned without a group flies alone in a group of its own.
  if (!Group) Group = FlockManager::GetInstance()->GetNewGroup();
}

void FlockShip::OnEnable() {
  SpaceShip::OnEnable();
  Scared = false;
  if (Group) Group->Register(transform(), target.Get());
}

void FlockShip::OnDisable() {
  if (Group) Group->Deregister(transform());
}

}  // namespace spacetd

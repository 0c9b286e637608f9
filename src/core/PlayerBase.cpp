// PlayerBase.
#include "core/PlayerBase.h"

#include "core/BattleHub.h"
#include "core/MatchHub.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd {

// Cools turret weapons by the same amount each fixed step, at the rate Awake copies from the
// coolingRate upgrade into a static. NetMode picks the turret list, the match's or the battle's,
// never both.
float PlayerBase::coolingRateValue = 0;
engine::Event<float> PlayerBase::OnCooling;

void PlayerBase::Awake() {
  coolingRateValue = coolingRate.CurrentValue();
  if (!(coolingRateValue > 0))
    engine::Log::Error("PlayerBase " + gameObject()->name + ": coolingRate must be above 0, the turrets will not cool");
}

void PlayerBase::FixedUpdate() {
  // Scales the per-second rate to one step: 5 heat per second at a 0.02 s step removes 0.1.
  float value = coolingRateValue * engine::Time::fixedDeltaTime();
  if (NetMode) {
    for (const auto& own : MatchHub::PlayerTurrets)
      if (UpgradeTurret* turret = own.Get())
        if (ZWeapon* weapon = turret->Weapon()) weapon->DoCooling(value);
    OnCooling.Invoke(value);
    return;
  }
  for (const auto& slot : BattleHub::turretArray)
    if (UpgradeTurret* turret = slot.Get())
      if (ZWeapon* weapon = turret->Weapon()) weapon->DoCooling(value);
}

}  // namespace spacetd

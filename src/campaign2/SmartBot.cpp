// SmartBot.
#include "campaign2/SmartBot.h"

#include "campaign2/Campaign2.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/ShipModule.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {
constexpr float kAttackDistance = 220;
}

void SmartBot::Awake() {
  if (!turret) turret = GetComponent<UpgradeTurret>();
}

void SmartBot::OnEnable() {
  UpgradeTurret* own = turret.Get();
  if (!own) return;
  if (PowerWidget* power = PowerWidget::Instance())
    if (ZWeapon* weapon = own->Weapon()) weapon->DamageFactor = power->DamageFactor;
}

void SmartBot::OnDisable() {
  if (UpgradeTurret* own = turret.Get()) own->EnableTurret(false);
}

void SmartBot::SetAiming(bool on) {
  UpgradeTurret* own = turret.Get();
  ZTurretSystem* tracking = own ? own->TurretSystem() : nullptr;
  if (!tracking) return;
  bool aiming = tracking->track == TTrack::autoTrack;
  if (aiming == on) return;
  if (on) {
    tracking->track = TTrack::autoTrack;
    tracking->autoSearchTargets = true;
    tracking->searchMode = TTurretSearch::Nearest;
    tracking->targetTags = {"Enemy"};
    tracking->predictPosition = true;
    tracking->maxAttackDist = kAttackDistance;
    tracking->maxRotAngleY = 180;
    tracking->maxRotAngleX = 85;
    tracking->autoFindInterval = 0.5f;
    tracking->target = nullptr;
    own->EnableTurret(true);
    tracking->init();
  } else {
    tracking->track = TTrack::net;
    tracking->target = nullptr;
    own->EnableTurret(false);
  }
}

// A turret fights only in battle, on an undamaged module, and not while the player aims it.
void SmartBot::FixedUpdate() {
  UpgradeTurret* own = turret.Get();
  if (!own) return;
  Campaign2* campaign = Campaign2::Instance();
  ShipModule* home = module.Get();
  bool alive = home && !home->IsDamaged && !home->isTemplate;
  bool aimedByHand = campaign && campaign->SelectedTurret.Get() == own;
  bool fighting = campaign && campaign->Mode == ECampaignMode::Battle && alive && !aimedByHand;
  SetAiming(fighting);
  if (!alive || aimedByHand) return;
  if (PowerWidget* power = PowerWidget::Instance())
    if (ZWeapon* weapon = own->Weapon()) weapon->DoCooling(power->CoolingRate * engine::Time::fixedDeltaTime());
}

}  // namespace spacetd

// SmartShip, SmartStructure, SmartWorm.
#include "campaign2/SmartShip.h"

#include <algorithm>

#include "campaign2/EnemyGenerator.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/StationMaterial.h"
#include "core/SfxManager.h"
#include "core/ZPoolerObjects.h"
#include "enemies/BotTurretBurst.h"
#include "enemies/BountyProfile.h"
#include "enemies/FlockGroup.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

// [SECTION] SmartShip

void SmartShip::InitSpawner(SmartSpawner* owner) { spawner = owner; }

// Clearing first keeps a second call from listing turrets twice. SetDPS and the structure's turret
// switching work from this list, so it has to be filled before the ship is enabled.
void SmartShip::InitPrefabWeapons() {
  listTurrets.clear();
  for (BotTurretBurst* turret : GetComponentsInChildren<BotTurretBurst>(true)) listTurrets.emplace_back(turret);
}

// Multipliers act as weights: a value of 10 over multipliers 1, 1 and 3 has the sum 5 and gives
// the turrets 2, 2 and 6.
void SmartShip::SetDPS(float value) {
  float sum = 0;
  for (const auto& entry : listTurrets)
    if (BotTurretBurst* turret = entry.Get()) sum += turret->damageMultiplier;
  // With no turrets or no positive sum there is nothing to divide by, and the turrets keep the
  // damage they had.
  if (!(sum > 0)) return;
  for (const auto& entry : listTurrets)
    if (BotTurretBurst* turret = entry.Get()) turret->SetDPS(value / sum * turret->damageMultiplier);
}

void SmartShip::ApplyMaterial(const std::shared_ptr<engine::Material>& material) {
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(true)) renderer->SetSharedMaterial(material);
}

void SmartShip::OnEnable() {
  // A target assigned before activation is kept. Without a player ship or a module it stays null,
  // and the group is then registered with a null target.
  if (!target)
    if (ModuleController* player = ModuleController::Instance())
      if (ShipModule* module = player->GetRandomModule()) target = module->transform();
  SpaceShip::OnEnable();
  Scared = false;
  unreachedTime = 0;
  postScale = 1;
  postSideFlips = 0;
  if (Group) Group->Register(transform(), target.Get());
  if (SmartSpawner* owner = spawner.Get()) owner->Register(this);
  // Applied on every activation, so a baseDPS changed while the ship was off takes effect in its
  // next life.
  SetDPS(baseDPS);
}

// Targets are cleared here, so that no ship keeps a module of an earlier ship (a load, a new
// round) across its pool life; the next activation picks a live module again.
void SmartShip::OnDisable() {
  if (Group) Group->Deregister(transform());
  if (SmartSpawner* owner = spawner.Get()) owner->Deregister(this);
  target = nullptr;
}

void SmartShip::OnKilled(bool) {
  if (bountyProfile) bountyProfile->GivePleasureC2(1);
}

// [SECTION] SmartStructure

void SmartStructure::SwitchTurrets(bool on) {
  for (const auto& entry : listTurrets)
    if (BotTurretBurst* turret = entry.Get()) turret->gameObject()->SetActive(on);
}

void SmartStructure::InitPrefab() { structureExplosion = GetComponent<StructureExplosion>(); }

// Does not call the base version, which would put the turret material on every renderer of the
// hull. White stands in when there is no EnemyGenerator to give the colours.
void SmartStructure::ApplyMaterial(const std::shared_ptr<engine::Material>& material) {
  if (!stationMaterial) stationMaterial = GetComponent<StationMaterial>();
  if (StationMaterial* colours = stationMaterial.Get()) {
    EnemyGenerator* generator = EnemyGenerator::Instance();
    colours->InitMaterials(generator ? generator->MainColor : engine::Color(1, 1, 1, 1),
                           generator ? generator->SecondaryColor : engine::Color(1, 1, 1, 1));
  }
  for (const auto& entry : listTurrets)
    if (BotTurretBurst* turret = entry.Get()) turret->ApplySkin(material);
}

void SmartStructure::OnEnable() {
  SmartShip::OnEnable();
  // The squared limit, 90000 for 300, spares FixedUpdate a square root. The timer puts the first
  // distance check a second after activation.
  sqrDisableDistance = disableDistance * disableDistance;
  disableTimer.Activate(1);
  SwitchTurrets(true);
}

void SmartStructure::FixedUpdate() {
  // The distance is checked about once a second. A dying structure is skipped, so that moving away
  // cannot cut its death sequence short.
  if (!disableTimer.IsFinished() || !target || DeathTriggered()) return;
  disableTimer.Activate(1);
  engine::Vector3 offset = transform()->position() - target->position();
  if (engine::Vec3::SqrMagnitude(offset) > sqrDisableDistance) gameObject()->SetActive(false);
}

// Scared makes the turret bots drop the structure while it is still active and blowing up. The
// turrets stop at once, but their transforms can still be read to place an explosion on each. With
// a sequence the object is switched off at its end, otherwise right here.
void SmartStructure::OnKilled(bool nuclear) {
  SmartShip::OnKilled(nuclear);
  Scared = true;
  SwitchTurrets(false);
  if (StructureExplosion* sequence = structureExplosion.Get()) {
    for (const auto& entry : listTurrets)
      if (BotTurretBurst* turret = entry.Get()) sequence->ExplodeComponent(*turret->transform());
    sequence->DoExplosion();
  } else {
    gameObject()->SetActive(false);
  }
}

// [SECTION] Worm cells

void WormCellItem::Init() {
  // Explode switched the cells off one by one in the last life, so a reused worm needs them back
  // on.
  if (engine::GameObject* object = cell.Get(); object && !object->activeSelf()) object->SetActive(true);
  flashEnd = fadeEnd = -1;
  glow = 0;
  if (material) material->SetFloat("_HeatPower", 0);
}

// With the default times a hit at 10 s glows fully until 10.2 and fades out by 10.7. Another hit
// starts the flash over.
void WormCellItem::Hitted(float now) {
  flashEnd = now + flashDelay;
  fadeEnd = flashEnd + flashFade;
}

// For that hit, 10.45 s gives (10.7 - 10.45) / 0.5 = 0.5. The test on flashFade avoids a division
// by zero when no fade is set.
void WormCellItem::Update(float now) {
  float value = 0;
  if (now < flashEnd)
    value = 1;
  else if (now < fadeEnd && flashFade > 0)
    value = (fadeEnd - now) / flashFade;
  if (value == glow) return;
  glow = value;
  if (material) material->SetFloat("_HeatPower", value);
}

// [SECTION] SmartWorm

void SmartWorm::Awake() {
  SpaceShip::Awake();
  listItems.clear();
  for (size_t i = 0; i < listCollider.size(); ++i) {
    WormCellItem item;
    item.flashDelay = flashDelay;
    item.flashFade = flashFade;
    if (engine::Collider* collider = listCollider[i].Get()) {
      item.cell = collider->gameObject();
      if (auto* renderer = collider->gameObject()->GetComponent<engine::MeshRenderer>()) {
        item.material = renderer->material();
        item.material->SetFloat("_AnimDelay", animationDelay * static_cast<float>(i));
      }
    }
    // An item is added even for a null collider, so that listItems and listCollider share their
    // indices; AddDamage relies on this.
    listItems.push_back(item);
  }
  if (explosionPrefab)
    if (SfxManager* effects = SfxManager::GetInstance()) pool_ = effects->GetPool(explosionPrefab, 2, true);
}

void SmartWorm::OnEnable() {
  SmartShip::OnEnable();
  index = 0;
  explosions.clear();
  for (WormCellItem& item : listItems) item.Init();
}

// The struck cell is stored before the damage is passed on, because a killing hit leads to
// OnKilled, which starts the chain at index. A dying worm still flashes but takes no more damage.
bool SmartWorm::AddDamage(EOwner owner, EDamageType type, float amount, engine::Collider* hit) {
  index = -1;
  for (size_t i = 0; i < listCollider.size(); ++i)
    if (hit && listCollider[i].Get() == hit) index = static_cast<int>(i);
  if (index >= 0) listItems[static_cast<size_t>(index)].Hitted(engine::Time::time());
  if (DeathTriggered()) return true;
  return SmartShip::AddDamage(owner, type, amount, hit);
}

// A killing hit on no cell (index -1) starts the chain at the head, so both ends stay in range.
void SmartWorm::OnKilled(bool nuclear) {
  SmartShip::OnKilled(nuclear);
  int count = static_cast<int>(listCollider.size());
  // A worm without cells still needs the timer, since FixedUpdate switches the worm off only once
  // it has finished.
  if (count == 0) {
    explosionTimer.Activate(waitExplosionTime);
    return;
  }
  int start = index < 0 || index >= count ? 0 : index;
  Explode(start);
  // Two routines run outward from the hit. With six cells and a kill on cell 2, cells 3 and 1
  // follow after 0.2 s, 4 and 0 after 0.4 s, and 5 after 0.6 s.
  StartRoutine(DoExplosion(start, 1));
  StartRoutine(DoExplosion(start, -1));
}

void SmartWorm::Explode(int colliderIndex) {
  if (colliderIndex < 0 || colliderIndex >= static_cast<int>(listCollider.size())) return;
  engine::Collider* collider = listCollider[static_cast<size_t>(colliderIndex)].Get();
  explosions.emplace_back(colliderIndex, engine::Time::time());
  if (collider) {
    if (engine::GameObject* boom = pool_ ? pool_->GetPooledObject() : nullptr) {
      // The explosion hangs on the cell's parent, because the cell itself is switched off just
      // below and would take it along.
      boom->transform().SetParent(collider->transform()->parent(), true);
      boom->transform().SetPosition(collider->transform()->position());
      boom->transform().SetLocalScale(engine::Vector3(explosionSize));
      boom->SetActive(true);
    }
    collider->gameObject()->SetActive(false);
  }
  // Each explosion restarts the wait, so the worm goes only after the last one. waitExplosionTime
  // must stay longer than delayBetweenExplosions, or FixedUpdate would switch the worm off in
  // mid-chain.
  explosionTimer.Activate(waitExplosionTime);
}

engine::Routine SmartWorm::DoExplosion(int startIndex, int increment) {
  int count = static_cast<int>(listCollider.size());
  // Begins one cell beyond the start, which OnKilled has already blown up, and ends at the head or
  // tail.
  for (int i = startIndex + increment; i >= 0 && i < count; i += increment) {
    co_await engine::Wait::Seconds(delayBetweenExplosions);
    Explode(i);
  }
}

// The worm burns the module it clings to through the laser on its head (WormWeapon), which fires
// while the attack state keeps IsShooting set.
void SmartWorm::FixedUpdate() {
  // The timer limits all the work below to about ten runs a second, so a fade of 0.5 s shows in
  // roughly five steps.
  if (!hitsTimer.IsFinished()) return;
  float now = engine::Time::time();
  for (WormCellItem& item : listItems) item.Update(now);
  hitsTimer.Activate(0.1f);
  if (DeathTriggered() && explosionTimer.IsFinished()) gameObject()->SetActive(false);
}

// On a miss hitPoint and hitNormal keep the values of the last hit, so they are current only after
// a true result. Without a raycaster the ray starts at the worm's own transform.
bool SmartWorm::CheckRaycast() {
  engine::Transform* origin = raycaster ? raycaster.Get() : transform();
  engine::RaycastResult hit;
  if (!engine::Physics::Raycast(origin->position(), origin->forward(), hit, raycastDistance, raycastMask)) return false;
  hitPoint = hit.point;
  hitNormal = hit.normal;
  return true;
}

}  // namespace spacetd

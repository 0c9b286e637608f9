// ShipModule: a module's health, repair, lights, layout glide and save records.
#include "campaign2/ShipModule.h"

#include "campaign2/BotPriority.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/TurretSpot.h"
#include "core/SoundManager.h"
#include "core/Timer.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "core/ZBoozinga.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

namespace {
// Runs one ship module from set-up through battle to saving. BaseInit hooks the module to the
// power widget, the campaign events and its owner, then resets the hull and fills Health. After
// that AddDamage lowers Health and the Repair routine raises it, while IsDamaged decides whether
// the module repairs, keeps its lights on or starts with an empty hull. The routines for repair,
// light fade, glide and explosions each have a handle, which is stopped or tested before a new one
// starts so that two do not write the same values. Look changes go through moduleMaterial, the
// module's own copy, and are skipped until ApplyMaterial has made one.
const char* const kDamageValue = "_DamageValue";
const char* const kEmissiveIntensity = "_EmissiveIntensity";
}  // namespace

int ShipModule::GetCountTurrets() const {
  int count = 0;
  for (const auto& spot : listSpots)
    if (TurretSpot* own = spot.Get(); own && own->turret) ++count;
  return count;
}

// [SECTION] Start-up

void ShipModule::BaseInit(ModuleController* owner) {
  // Handlers from an earlier BaseInit are dropped before new ones are added, so a second call does
  // not make each event fire twice.
  controller = owner;
  IsDamaged = false;
  replace = nullptr;
  corRepair_ = corMoving_ = corPower_ = corExplode_ = {};
  Unsubscribe();
  subscribed_ = true;
  if (PowerWidget* power = PowerWidget::Instance()) {
    power->OnRepairChange.Subscribe([this](float v) { OnRepairChange(v); }, this);
    power->OnDamageChange.Subscribe([this](float v) { OnDamageChange(v); }, this);
  }
  Campaign2::OnStart.Subscribe([this] { OnStart(); }, this);
  Campaign2::OnEnd.Subscribe([this](EEndType type) { OnEnd(type); }, this);
  if (owner) owner->OnModuleSelect.Subscribe([this](ShipModule* module) { OnModuleSelect(module); }, this);
  // A hull level costs a tenth of the module's price, growing by level; bought levels start again.
  hull.SetCosts(static_cast<float>(credits) * 0.1f, static_cast<float>(crystals) * 0.1f);
  // The level has to be set before RestoreHealth at the end, which reads the hull's current value
  // for both Health and MaxHealth.
  hull.SetLevel(0);
  BuildColliders();
  for (const auto& spot : listSpots)
    if (TurretSpot* own = spot.Get()) own->Init(owner);
  if (owner && owner->MyMaterial) ApplyMaterial(owner->MyMaterial);
  RestoreHealth();
}

void ShipModule::Init(ModuleController* owner) {
  isTemplate = false;
  BaseInit(owner);
}

void ShipModule::BuildColliders() {
  // Starts from an empty list, so the module can be scanned again without listing a collider
  // twice.
  ListColliders.clear();
  for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>(true)) {
    // The spots' pick markers are not part of the hull.
    if (collider->GetComponentInParent<TurretSpot>(true)) continue;
    ListColliders.emplace_back(collider);
  }
}

void ShipModule::ApplyMaterial(const std::shared_ptr<engine::Material>& material) {
  // The copy gives each module its own damage and emission values; with the shared material, one
  // hit would darken every module that uses it.
  moduleMaterial = std::make_shared<engine::Material>(*material);
  for (const auto& mesh : listMeshes)
    if (engine::MeshRenderer* renderer = mesh.Get()) renderer->SetSharedMaterial(moduleMaterial);
  // The fresh copy carries the source's emission, so the lights are set again here, and a damaged
  // module stays dark.
  SetIntensity(IsDamaged ? 0 : emission);
}

// [SECTION] Health

void ShipModule::RestoreHealth() {
  // Reads IsDamaged, so the flag must be right before the call: a damaged module gets 0 health but
  // keeps its real MaxHealth. The cast drops any fraction of the hull value.
  Health = IsDamaged ? 0 : hull.CurrentValue;
  MaxHealth = static_cast<int>(hull.CurrentValue);
}

// Returns false both for the hit that takes the last health and for a hit on a module that has
// none left; the second case changes nothing, so DestroyModule runs once per loss.
bool ShipModule::AddDamage(float damage) {
  if (!(Health > 0)) return false;
  Health -= damage;
  if (Health > 0) {
    // The shader value is the lost share of the hull. With MaxHealth 200 and Health 50, a hit of
    // 20 leaves 30 and gives 1 - 30 / 200 = 0.85.
    SetMaterialDamage(1 - Health / static_cast<float>(MaxHealth));
    return true;
  }
  Health = 0;
  SetMaterialDamage(1);
  // Set before the controller is told, so that DestroyModule already finds the module marked as
  // damaged. A running Repair loop also sees the flag at its next step and ends.
  IsDamaged = true;
  // A fade still under way would write the intensity in turn with the new one, so it is stopped
  // first.
  StopRoutine(corPower_);
  corPower_ = StartRoutine(Power(false));
  if (ModuleController* owner = controller.Get()) owner->DestroyModule(*this);
  return false;
}

// Clears the flag, the damage look and the dark lights, then tells the controller. Health is not
// written here; a call to RestoreHealth fills the hull only once IsDamaged is false, which is why
// the flag goes first.
void ShipModule::FixIt() {
  IsDamaged = false;
  SetMaterialDamage(0);
  StopRoutine(corPower_);
  corPower_ = StartRoutine(Power(true));
  if (ModuleController* owner = controller.Get()) owner->FixModule(*this);
}

// Brings the shader in line with the present Health, which Repair raises without touching the
// material. A module without any MaxHealth shows as fully damaged instead of dividing by zero.
void ShipModule::UpdateDamage() { SetMaterialDamage(MaxHealth > 0 ? 1 - Health / static_cast<float>(MaxHealth) : 1); }

void ShipModule::SetMaterialDamage(float value) {
  if (moduleMaterial) moduleMaterial->SetFloat(kDamageValue, value);
}

void ShipModule::SetIntensity(float value) {
  if (moduleMaterial) moduleMaterial->SetFloat(kEmissiveIntensity, value);
}

// The lights fade out (or back in) over offTime, one step at a time.
engine::Routine ShipModule::Power(bool on) {
  Timer timer;
  timer.Activate(offTime);
  if (ModuleController* owner = controller.Get()) {
    const std::shared_ptr<engine::AudioClip>& clip = on ? owner->soundPowerOn : owner->soundPowerOff;
    if (SoundManager* sounds = clip ? SoundManager::GetInstance() : nullptr)
      sounds->Play3D(transform()->position(), clip, clip->length());
  }
  while (timer.IsActive()) {
    float progress = timer.Progress();
    // With emission 2 and offTime 1, a fade-out stands at 1 after half a second.
    SetIntensity(emission * (on ? progress : 1 - progress));
    co_await engine::Wait::NextFixed();
  }
  // The loop ends between two steps, so the exact end value is written once more.
  SetIntensity(on ? emission : 0);
  corPower_ = {};
}

// [SECTION] Battle

void ShipModule::OnStart() {
  // OnRepairChange brings changes as they happen; the rate in force at the start of the round is
  // read here.
  if (PowerWidget* power = PowerWidget::Instance()) repairValue = power->RepairValue;
  // The running check keeps a repeated start from adding a second loop, which would double the
  // repair rate.
  if (!IsDamaged && !IsRunning(corRepair_)) corRepair_ = StartRoutine(Repair());
}

// Runs at once, then every 0.2 s, until the module is lost or the round ends.
engine::Routine ShipModule::Repair() {
  for (;;) {
    if (IsDamaged) {
      // Clearing the handle makes IsRepairing report false and lets a later OnStart begin a new
      // loop.
      corRepair_ = {};
      co_return;
    }
    if (Health < static_cast<float>(MaxHealth)) {
      // The rate is per second, so a repairValue of 10 adds 2 health per 0.2 s step, capped at
      // MaxHealth. At full health the loop keeps waiting, ready for the next hit.
      Health += repairValue * kRepairPeriod;
      if (Health > static_cast<float>(MaxHealth)) Health = static_cast<float>(MaxHealth);
    }
    co_await engine::Wait::Seconds(kRepairPeriod);
  }
}

void ShipModule::OnEnd(EEndType endType) {
  StopRoutine(corRepair_);
  corRepair_ = {};
  // Only a defeat blows the module up, and the running check keeps a second end event from
  // doubling the explosions.
  if (endType == EEndType::Defeat && !IsRunning(corExplode_)) corExplode_ = StartRoutine(Explode());
}

// Explosions at random points of the module's meshes, until the module goes (a load replaces it).
engine::Routine ShipModule::Explode() {
  float minSize = 1, maxSize = 2;
  if (ModuleController* owner = controller.Get()) {
    minSize = owner->explosionMinSize;
    maxSize = owner->explosionMaxSize;
  }
  for (;;) {
    float delay = engine::Random::Range(0.1f, 0.4f);
    engine::Vector3 at = transform()->position();
    if (!listMeshes.empty()) {
      // The pick is used as an index, so this relies on the integer Range leaving out its upper
      // bound.
      int pick = engine::Random::Range(0, static_cast<int>(listMeshes.size()));
      if (engine::MeshRenderer* mesh = listMeshes[static_cast<size_t>(pick)].Get()) {
        engine::Transform* t = mesh->transform();
        // Half the world scale serves as the reach from the mesh's centre: a scale of (4, 2, 10)
        // gives offsets up to 2, 1 and 5 along the world axes. An empty list or a lost mesh falls
        // back to the module's own position.
        engine::Vector3 half = t->lossyScale() * 0.5f;
        at = t->position() + engine::Vector3(engine::Random::Range(-half.x, half.x), engine::Random::Range(-half.y, half.y),
                                             engine::Random::Range(-half.z, half.z));
      }
    }
    ZBoozinga::ActivateSmallBoom(at, minSize, maxSize);
    co_await engine::Wait::Seconds(delay);
  }
}

void ShipModule::OnDamageChange(float value) {
  UpgradeTurret* aimed = Campaign2::Instance() ? Campaign2::Instance()->SelectedTurret.Get() : nullptr;
  for (const auto& spot : listSpots) {
    TurretSpot* own = spot.Get();
    UpgradeTurret* turret = own ? own->turret.Get() : nullptr;
    // The turret selected in the campaign keeps its present factor; empty spots and turrets
    // without a weapon are passed over.
    if (!turret || turret == aimed) continue;
    if (ZWeapon* weapon = turret->Weapon()) weapon->DamageFactor = value;
  }
}

// [SECTION] Layout

void ShipModule::SetPosition(const engine::Vector3& localPosition) {
  // Stored before anything moves, because Move reads it afresh each frame. On an inactive object
  // no glide starts, and the transform stays put until SkipPosAnimation or a later call.
  position_ = localPosition;
  StopRoutine(corMoving_);
  if (gameObject()->activeInHierarchy()) corMoving_ = StartRoutine(Move());
}

engine::Routine ShipModule::Move() {
  for (;;) {
    engine::Vector3 now = transform()->localPosition();
    engine::Vector3 offset = position_ - now;
    if (engine::Vec3::SqrMagnitude(offset) <= 0.001f) break;
    // Each frame covers a share of what is left, so the glide slows as it nears its goal: with 12
    // units to go and a frame of 0.02 s, it moves 12 * 0.1 = 1.2.
    transform()->SetLocalPosition(now + offset * (engine::Time::deltaTime() * 5));
    co_await engine::Wait::NextFrame();
  }
  // Such a glide would not quite arrive by itself, so the last 0.03 units or so are closed in one
  // jump.
  transform()->SetLocalPosition(position_);
  corMoving_ = {};
}

void ShipModule::SkipPosAnimation() {
  StopRoutine(corMoving_);
  corMoving_ = {};
  transform()->SetLocalPosition(position_);
}

// [SECTION] Saves

std::shared_ptr<tavro::ModuleState> ShipModule::GetState() const {
  auto state = std::make_shared<tavro::ModuleState>();
  state->isDamaged = IsDamaged;
  state->health = Health;
  state->name = gameObject()->name;
  state->hullLevel = hull.Level();
  SaveTurrets(*state);
  return state;
}

// Writes one record per spot, empty ones included, because LoadTurrets matches records to spots by
// index; leaving out an empty spot would shift every turret after it.
void ShipModule::SaveTurrets(tavro::ModuleState& state) const {
  std::vector<TurretState2Ptr> turrets;
  for (const auto& spot : listSpots) {
    auto record = std::make_shared<TurretState2>();
    TurretSpot* own = spot.Get();
    if (UpgradeTurret* turret = own ? own->turret.Get() : nullptr) {
      turret->SaveDataToState(*record);
      record->isEnabled = true;
      BotPriority* priority = turret->GetComponent<BotPriority>();
      record->priorities = priority ? priority->GetPriorityList() : std::vector<int>{};
    }
    turrets.push_back(record);
  }
  state.listTurrets = std::move(turrets);
}

void ShipModule::LoadState(const tavro::ModuleState& state) {
  // The order matters: RestoreHealth needs the flag and the hull level to work out MaxHealth, and
  // it overwrites Health, so the saved health goes in after it.
  IsDamaged = state.isDamaged;
  hull.SetLevel(state.hullLevel);
  RestoreHealth();
  Health = state.health;
  if (state.listTurrets) LoadTurrets(*state.listTurrets);
  // Sets the lights at once, without the fade and sound that Power would add.
  SetIntensity(IsDamaged ? 0 : emission);
}

void ShipModule::LoadTurrets(const std::vector<TurretState2Ptr>& turrets) {
  TurretLibrary* library = TurretLibrary::GetInstance();
  // Stops at the shorter of the two lists, so a save with more or fewer records than the module
  // has spots still loads. A record with no name, or with one the library does not know, leaves
  // its spot as it is.
  for (size_t i = 0; i < turrets.size() && i < listSpots.size(); ++i) {
    const TurretState2* record = turrets[i].get();
    TurretSpot* spot = listSpots[i].Get();
    if (!record || !spot || !record->turretName || !library) continue;
    if (UpgradeTurret* known = library->GetTurretByName(*record->turretName)) spot->MountTurret(*known, *record);
  }
}

// [SECTION] Lifetime

void ShipModule::Unsubscribe() {
  // Makes repeated calls harmless, since both BaseInit and OnDestroy come through here.
  if (!subscribed_) return;
  subscribed_ = false;
  if (ModuleController* owner = controller.Get()) owner->OnModuleSelect.UnsubscribeOwner(this);
  if (PowerWidget* power = PowerWidget::Instance()) {
    power->OnRepairChange.UnsubscribeOwner(this);
    power->OnDamageChange.UnsubscribeOwner(this);
  }
  // These events belong to the campaign class and outlive the module; a handler left behind would
  // call into a destroyed object.
  Campaign2::OnStart.UnsubscribeOwner(this);
  Campaign2::OnEnd.UnsubscribeOwner(this);
}

void ShipModule::OnDestroy() {
  Unsubscribe();
  moduleMaterial.reset();
}

}  // namespace spacetd

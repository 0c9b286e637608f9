// AuroraBossShip, BossModule.
#include "voyage/BossShip.h"

#include <algorithm>

#include "core/BossModuleFilter.h"
#include "enemies/StarField.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "voyage/NetAurora.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/ScriptableSpeech.h"

namespace spacetd {

namespace {
// Turns hits on the boss's colliders into module damage, and the loss of a module into an
// explosion on each peer. AddDamage finds the module, lowers its health and the hull together, and
// passes a destroyed module to SyncModuleExplosion; from there, directly or through a network
// announcement, ModuleExplode runs the effects and the last module leads to Die. OnEnable must
// reset the modules before anything else uses them, because the hull is summed from them and early
// announcements are replayed onto them. HitRoutine drives the flashes and fires separately from
// the hits.
constexpr float kHitBeat = 0.1f;
}  // namespace

// [SECTION] Modules

void BossModule::Awake() {
  // Run again by every Init: a copy of a template must not keep the template's materials.
  _listMaterials.clear();
  for (const auto& entry : listMesh)
    if (engine::MeshRenderer* mesh = entry.Get())
      if (auto material = mesh->material()) _listMaterials.push_back(material);
  if (!listMesh.empty() && listMesh.front()) mainMesh = listMesh.front()->transform();
  // GetRandomPosition scatters the fires by this scale; without a cube it keeps its earlier value,
  // a unit box by default.
  if (engine::Transform* cube = explosionCube.Get()) explosionScale = cube->localScale();
}

// Starts a new life of the module: current Health is refilled from the designer's health, and the
// turrets and colliders that Explode switched off come back. This matters because a dead boss may
// be merely deactivated and enabled again for a later fight.
void BossModule::Init(AuroraBossShip& owner) {
  Awake();
  boss = &owner;
  _value = _newValue = 0;
  _timeDelay = _timeFade = 0;
  Health = health;
  exploded = false;
  burns = 0;
  explosionTimer = Timer();
  WriteMaterials(kHeatPower, 0);
  WriteMaterials(kEmissiveIntensity, 0);
  for (const auto& turret : listTurrets)
    if (engine::Transform* t = turret.Get()) t->gameObject()->SetActive(true);
  for (const auto& collider : listColliders)
    if (engine::Collider* c = collider.Get()) c->SetEnabled(true);
}

// False means either that this hit destroyed the module or that it was already dead, so the caller
// checks Health first. From 2000, a hit of 1999 leaves 1 and returns true; a further 5 clamps to 0
// and returns false.
bool BossModule::AddDamage(float damage) {
  if (!(Health > 0)) return false;
  Health -= damage;
  if (Health > 0) return true;
  Health = 0;
  return false;
}

// Stores two moments and leaves the drawing to Animate. With the defaults, a hit at 10.0 keeps
// full highlight until 10.2 and fades until 10.5, so 10.35 gives 0.5. Another hit during the fade
// starts the flash anew.
void BossModule::Hitted() {
  _timeDelay = engine::Time::time() + flashDelay;
  _timeFade = _timeDelay + flashFade;
}

float BossModule::HighlightAt(float now) const {
  if (now < _timeDelay) return 1;
  if (now < _timeFade && flashFade > 0) return (_timeFade - now) / flashFade;
  return 0;
}

void BossModule::WriteMaterials(const char* property, float value) {
  for (const auto& material : _listMaterials)
    if (material) material->SetFloat(property, value);
}

void BossModule::Animate() {
  _newValue = HighlightAt(engine::Time::time());
  // Materials are written just when the level changes, so a module that is not flashing costs
  // nothing here.
  if (_newValue != _value) {
    _value = _newValue;
    WriteMaterials(kHeatPower, _value);
    // The renderer's own glow shows the flash as well.
    for (const auto& material : _listMaterials)
      if (material) material->SetColor("_EmissionColor", engine::Color(_value, _value * 0.55f, _value * 0.3f, 1));
  }
  // Past this point the module is a wreck. Its flicker is written after the flash and therefore
  // replaces the flash colour on a module that was hit just before it died.
  if (Health > 0) return;
  float burning = 2 * engine::Random::Value();
  WriteMaterials(kEmissiveIntensity, burning);
  for (const auto& material : _listMaterials)
    if (material) material->SetColor("_EmissionColor", engine::Color(0.5f * burning, 0.18f * burning, 0.04f * burning, 1));
  if (!explosionTimer.IsFinished()) return;
  explosionTimer.Activate(engine::Random::Range(minExplosionDelay, maxExplosionDelay));
  AuroraBossShip* owner = boss.Get();
  CreateExplosion(GetRandomPosition(), engine::Random::Range(minExplosionSize, maxExplosionSize),
                  owner ? owner->transform() : nullptr);
  ++burns;
}

// Each axis is spread evenly around the centre: a scale of (10, 4, 6) gives offsets up to 5, 2 and
// 3 either way, turned with the module. Without a cube the module's own position is the centre.
engine::Vector3 BossModule::GetRandomPosition() const {
  engine::Vector3 local((engine::Random::Value() - 0.5f) * explosionScale.x, (engine::Random::Value() - 0.5f) * explosionScale.y,
                        (engine::Random::Value() - 0.5f) * explosionScale.z);
  const engine::Transform* at = explosionCube ? explosionCube.Get() : transform();
  return at->position() + transform()->rotation() * local;
}

void BossModule::CreateExplosion(const engine::Vector3& position, float size, engine::Transform* parent) {
  if (explosionType == ESmallExplosion::none) return;
  ZBoozinga::ActivateSmall(explosionType, position, size, size, parent);
}

// Runs on each peer, but the boss's removal is left to the peer that runs it; the others keep
// their replica until the ship stream takes it away.
void BossModule::Explode(bool isLast) {
  Health = 0;
  // The burnt-out hulk no longer stops shots: the modules behind it stay within reach.
  for (const auto& collider : listColliders)
    if (engine::Collider* c = collider.Get()) c->SetEnabled(false);
  AuroraBossShip* owner = boss.Get();
  for (const auto& turret : listTurrets)
    if (engine::Transform* t = turret.Get()) {
      t->gameObject()->SetActive(false);
      CreateExplosion(t->position(), turretExplosionSize, owner ? owner->transform() : nullptr);
    }
  if (!isLast) return;
  // The unlock happens on each peer for itself, and is skipped if the filter is already active.
  if (BossModuleFilter* filter = turretFilter.get(); filter && !filter->IsActive()) filter->Activate();
  if (owner && owner->RunsHere()) owner->Die();
}

// [SECTION] The boss

void AuroraBossShip::Awake() {
  FlockShip::Awake();
  boss_ = this;
  BuildColliderMap();
}

// Fills two parallel lists, so one position gives both a collider and its owner. They are built in
// Awake; a collider added to a module later would not be found by AddDamage.
void AuroraBossShip::BuildColliderMap() {
  fastModules.clear();
  fastColliders.clear();
  for (const auto& entry : listModules)
    if (BossModule* module = entry.Get())
      for (const auto& collider : module->listColliders) {
        fastColliders.push_back(collider);
        fastModules.push_back(module);
      }
}

void AuroraBossShip::OnEnable() {
  is25 = false;
  PlayerShip* shared = PlayerShip::Instance();
  // The star field takes its direction from the boss during the fight; OnDisable gives it back.
  if (engine::GameObject* stars = shared ? shared->StarField.Get() : nullptr)
    if (auto* field = stars->GetComponent<StarField>()) field->direction = transform();
  boss_ = this;
  float hull = 0;
  for (const auto& entry : listModules)
    if (BossModule* module = entry.Get()) {
      module->Init(*this);
      hull += module->health;
    }
  // A boss without modules would divide its health factor by zero.
  SetHull(hull > 0 ? hull : 1);
  maxHealth = Hull;
  FlockShip::OnEnable();
  StartRoutine(HitRoutine());
  // Announcements a joiner heard before the boss reached it.
  std::vector<int> heard;
  // Swapping empties the shared list, so each announcement is replayed once. The replay comes
  // after Init, which would otherwise revive the modules it destroys.
  heard.swap(pending_);
  for (int moduleIndex : heard)
    if (moduleIndex < static_cast<int>(listModules.size())) ModuleExplode(moduleIndex);
}

void AuroraBossShip::OnDisable() {
  FlockShip::OnDisable();
  // Cleared only if it still points here, since another boss may have been enabled before this one
  // is disabled. The star field's direction is guarded the same way.
  if (boss_.Get() == this) boss_ = nullptr;
  PlayerShip* shared = PlayerShip::Instance();
  if (engine::GameObject* stars = shared ? shared->StarField.Get() : nullptr)
    if (auto* field = stars->GetComponent<StarField>(); field && field->direction.Get() == transform()) field->direction = nullptr;
}

engine::Routine AuroraBossShip::HitRoutine() {
  for (;;) {
    for (const auto& entry : listModules)
      if (BossModule* module = entry.Get()) module->Animate();
    co_await engine::Wait::Seconds(kHitBeat);
  }
}

// Without a NetShipV2, isImmortal decides: a boss that takes no damage here is treated as a
// replica.
bool AuroraBossShip::RunsHere() const {
  if (const NetShipV2* net = GetComponent<NetShipV2>()) return net->IsMaster;
  return !isImmortal;
}

int AuroraBossShip::LiveModules() const {
  int live = 0;
  for (const auto& entry : listModules)
    if (BossModule* module = entry.Get(); module && module->Health > 0) ++live;
  return live;
}

bool AuroraBossShip::AddDamage(EOwner owner, EDamageType type, float amount, engine::Collider* hit) {
  if (!hit) return false;
  // The last position is tried first, as repeated shots tend to strike the same collider; the
  // search runs when the collider differs. A collider outside the map is ignored.
  if (index < 0 || index >= static_cast<int>(fastColliders.size()) || fastColliders[static_cast<size_t>(index)].Get() != hit) {
    auto found = std::find_if(fastColliders.begin(), fastColliders.end(), [hit](const auto& c) { return c.Get() == hit; });
    if (found == fastColliders.end()) return false;
    index = static_cast<int>(found - fastColliders.begin());
  }
  BossModule* module = fastModules[static_cast<size_t>(index)].Get();
  if (!module) return false;
  // The flash comes before the immortality check, so a replica shows hits it does not apply.
  if (module->Health > 0) module->Hitted();
  if (isImmortal) return false;
  if (!(module->Health > 0)) return false;
  if (module->AddDamage(amount)) {
    // The module lives on: the boss loses the same, and never reaches a death of its own here.
    if (CurrentHealth() - amount > 0) ZHealth::AddDamage(owner, type, amount, nullptr);
    else RecalcHealth();
    // The line is spoken once per life: with a maximum of 12000, at the first hit a module
    // survives that leaves the hull below 3000.
    if (!is25 && MaxHealth() > 0 && CurrentHealth() / MaxHealth() < 0.25f) {
      is25 = true;
      if (speech) speech->Play();
    }
    return false;
  }
  // The hit that destroys a module counts once: the boss's health is what the others have left.
  RecalcHealth();
  SyncModuleExplosion(*module);
  return false;
}

// Modules at 2000, 1500 and 0 give 3500. Damage beyond what a destroyed module had left is thereby
// not charged to the others.
void AuroraBossShip::RecalcHealth() {
  float total = 0;
  for (const auto& entry : listModules)
    if (BossModule* module = entry.Get()) total += module->Health;
  SetHealth(total);
}

void AuroraBossShip::SyncModuleExplosion(BossModule& module) {
  auto at = std::find_if(listModules.begin(), listModules.end(), [&module](const auto& m) { return m.Get() == &module; });
  if (at == listModules.end()) return;
  int moduleIndex = static_cast<int>(at - listModules.begin());
  NetAurora* aurora = NetAurora::Instance();
  // In a room the explosion is handed to NetAurora and not started here; a local run has nobody to
  // tell and explodes the module at once.
  if (aurora && aurora->View && Network::HasClient() && Network::Client().InRoom()) aurora->ModuleExploded(moduleIndex);
  else ModuleExplode(moduleIndex);
}

void AuroraBossShip::ModuleExplode(int moduleIndex) {
  if (moduleIndex < 0 || moduleIndex >= static_cast<int>(listModules.size())) return;
  BossModule* module = listModules[static_cast<size_t>(moduleIndex)].Get();
  // A repeated announcement stops here, so the effects and the death run once per life.
  if (!module || module->exploded) return;
  module->exploded = true;
  module->Health = 0;
  engine::Log::Info("voyage: boss module " + std::to_string(moduleIndex) + " destroyed, " + std::to_string(LiveModules()) + " left");
  // Health was set to zero above, so the count already excludes this module and zero means it was
  // the last.
  module->Explode(LiveModules() == 0);
}

void AuroraBossShip::Die() {
  engine::Log::Info("voyage: the boss is destroyed");
  if (disableOnDeath) gameObject()->SetActive(false);
  if (destroyOnDeath) engine::Destroy(gameObject());
}

// Before a boss exists its module count is unknown, so kMaxModules is the limit; afterwards its
// own list is. Storing each index once keeps the waiting list at 64 entries or fewer.
bool AuroraBossShip::ReceiveModuleExplosion(int moduleIndex) {
  if (moduleIndex < 0 || moduleIndex >= kMaxModules) return false;
  if (AuroraBossShip* boss = Boss()) {
    if (moduleIndex >= static_cast<int>(boss->listModules.size())) return false;
    boss->ModuleExplode(moduleIndex);
    return true;
  }
  if (std::find(pending_.begin(), pending_.end(), moduleIndex) == pending_.end()) pending_.push_back(moduleIndex);
  return true;
}

}  // namespace spacetd

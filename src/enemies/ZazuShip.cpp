// The cube enemies: splitting, the boss's shield, chargers and healers.
#include "enemies/ZazuShip.h"

#include <algorithm>
#include <vector>

#include "core/ActiveMode.h"
#include "core/CampaignProgress.h"
#include "core/ZPoolerObjects.h"
#include "enemies/FlockManager.h"
#include "enemies/RoundDirector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"

namespace spacetd {

// [SECTION] Splitting cubes

ZPoolerObjects* ZazuShip::FindPool(const engine::GameObject* shipTemplate) {
  // Callers may pass the child of a cube that does not split; null simply yields no pool.
  if (!shipTemplate) return nullptr;
  // Survival keeps a pool per ship kind of its difficulty.
  if (ActiveMode::IsSurvival())
    if (RoundDirector* survival = RoundDirector::FindSurvival())
      if (ZPoolerObjects* pool = survival->PoolForShip(shipTemplate)) return pool;
  // Survival also comes through here when it has no director or its director keeps no pool for
  // this kind, so the scene's own source is the last resort in both modes.
  if (RoundDirector* spawner = RoundDirector::Campaign())
    if (ZPoolerObjects* pool = spawner->PoolForShip(shipTemplate)) return pool;
  if (ShipPoolSource* source = engine::World::FindObjectOfType<ShipPoolSource>()) return source->PoolFor(shipTemplate);
  return nullptr;
}

void ZazuShip::Awake() {
  SpaceShip::Awake();
  if (childZazu.Get() && !initChildZazu) SetUpChildren();
}

// Gathers what a split needs: the child's ship and hull, this cube's edge and turning core, and
// the pool. Awake runs it once for a cube with a child; FastDeath runs it again when the pool is
// still unknown.
void ZazuShip::SetUpChildren() {
  initChildZazu = true;
  childShip = childZazu->GetComponent<SpaceShip>();
  // The child's hull at this cube's level, read without touching the shared template.
  childHealth = childShip.Get() ? childShip->hull.GetCurrentValue(currentLevel) : 0;
  cubeSize = 0;
  for (engine::BoxCollider* box : GetComponentsInChildren<engine::BoxCollider>()) {
    // The first enabled box on an active object wins. With none, cubeSize stays 0 and the
    // fragments would all appear at the same point.
    if (!box->enabled() || !box->gameObject()->activeSelf()) continue;
    boxCollider = box;
    // The box is taken as a true cube, so x alone gives the edge: a root scale of 2 and a box size
    // of 3 make 6.
    cubeSize = transform()->localScale().x * box->size().x;
    rotationCube = box->transform();
    break;
  }
  pooler = FindPool(childZazu.Get());
  if (!pooler) engine::Log::Warning("Zazu pooler not found in current ship setup for WaveSpawner! (" + gameObject()->name + ")");
}

void ZazuShip::OnKilled(bool nuclear) {
  // Taken before the base class handles the kill, so that the fragments' share comes from the
  // damage as it stood at death.
  const float damage = lastDamage();
  SpaceShip::OnKilled(nuclear);
  if (!childZazu.Get()) return;
  // A cube made before its fragments' pool existed finds the pool at its death.
  if (!pooler) pooler = FindPool(childZazu.Get());
  if (pooler) GenerateChilds(nuclear, damage * 0.5f);
}

// A fast death always splits as a nuclear one. If the pool is missing the whole set-up is
// repeated, because the edge and the child's hull may not have been read either; if there is still
// no pool, no fragments follow.
void ZazuShip::FastDeath(float damage) {
  SpaceShip::FastDeath(damage);
  if (!childZazu.Get()) return;
  if (!pooler) SetUpChildren();
  if (!pooler) return;
  GenerateChilds(true, damage * 0.5f);
}

void ZazuShip::GenerateChilds(bool nuclear, float damage) {
  // The grid follows the turning core, not the ship's root, so the fragments line up with the cube
  // as it is seen. The root stands in when no box was found.
  const engine::Transform& core = rotationCube.Get() ? *rotationCube.Get() : *transform();
  Box box{core.position(), core.rotation(), cubeSize};
  Kind kind{this, pooler, childHealth, childShip.Get()};
  Split(kind, box, currentLevel, nuclear, damage);
}

ZazuShip::Box ZazuShip::BoxOf(const ZazuShip& cube, const engine::Vector3& position, const engine::Quaternion& rotation) {
  // The size stays 0 when the cube has no usable box; each cell centre then falls on the given
  // position.
  Box box{position, rotation, 0};
  const engine::Transform& root = *cube.transform();
  for (engine::BoxCollider* collider : cube.GetComponentsInChildren<engine::BoxCollider>()) {
    if (!collider->enabled() || !collider->gameObject()->activeSelf()) continue;
    box.size = root.localScale().x * collider->size().x;
    // The box's pose within the cube, carried to where the cube would stand.
    const engine::Quaternion inverse = engine::Quat::Inverse(root.rotation());
    // The inverse takes the root's own pose out of the offset, and the new rotation is then
    // applied. With an unturned root at x = 10 and its box at x = 11, the offset is (1, 0, 0), and
    // the box lands at position + rotation * (1, 0, 0).
    box.center = position + rotation * (inverse * (collider->transform()->position() - root.position()));
    box.rotation = rotation * (inverse * collider->transform()->rotation());
    break;
  }
  return box;
}

// A cube without a child gets a null child and zero health. Split tests the child as well as the
// health, so that zero does not start the unseen chain.
ZazuShip::Kind ZazuShip::KindOf(const ZazuShip& cube, int level, ZPoolerObjects* pool) {
  Kind kind{&cube, pool, 0, nullptr};
  if (engine::GameObject* child = cube.childZazu.Get()) {
    kind.child = child->GetComponent<SpaceShip>();
    if (kind.child) kind.childHealth = kind.child->hull.GetCurrentValue(level);
  }
  return kind;
}

engine::Vector3 ZazuShip::CellCentre(const Box& box, int n, int i, int j, int k) {
  const float cell = box.size / static_cast<float>(n);
  // The distance from the box's centre to the outermost cell centres along one axis. For size 6
  // and n = 2 a cell is 3 and this is 1.5, giving centres at -1.5 and 1.5; for n = 3 they lie at
  // -2, 0 and 2.
  const float edge = box.size / 2 - cell / 2;
  const engine::Vector3 right = box.rotation * engine::Vector3(1, 0, 0);
  const engine::Vector3 up = box.rotation * engine::Vector3(0, 1, 0);
  const engine::Vector3 forward = box.rotation * engine::Vector3(0, 0, 1);
  return box.center - (right + up + forward) * edge + right * (cell * static_cast<float>(i)) +
         up * (cell * static_cast<float>(j)) + forward * (cell * static_cast<float>(k));
}

// Turns by multiples of 90 degrees leave a cube filling the same cell, so the fragments vary in
// facing without leaving the grid.
engine::Quaternion ZazuShip::RandomRightAngle() {
  const float x = 90.0f * static_cast<float>(engine::Random::Range(0, 4));
  const float y = 90.0f * static_cast<float>(engine::Random::Range(0, 4));
  const float z = 90.0f * static_cast<float>(engine::Random::Range(0, 4));
  return engine::Quat::Euler(x, y, z);
}

void ZazuShip::Split(const Kind& kind, const Box& box, int level, bool nuclear, float damage) {
  const int n = std::max(1, kind.cube->inlineAmount);
  // Say the damage is 80 and the child's hull is 50: the children die unseen and the next
  // generation is tried with 40. If its hull is 60 the chain stops there, and those cubes are
  // released already carrying a hit of 40. The work grows with each unseen generation: for n = 2,
  // 8 cubes and then 64.
  if (nuclear && damage >= kind.childHealth && kind.child) {
    // The chain: none of these cubes is shown. Each pays its bounty where it would have been and,
    // splitting in turn, passes half the damage on from its own box.
    const auto* childCube = dynamic_cast<const ZazuShip*>(kind.child);
    // Looked up once for the whole grid. It is null when the child is no splitting cube or has no
    // pool, and the chain then ends with this generation.
    ZPoolerObjects* grandPool = childCube ? FindPool(childCube->childZazu.Get()) : nullptr;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
          const engine::Vector3 at = CellCentre(box, n, i, j, k);
          const engine::Quaternion turned = box.rotation * RandomRightAngle();
          // The call names the base class to bypass the override in ZazuShip, which would start a
          // second split from the template's own pose. It runs on the shared child itself, so no
          // object is taken from a pool; the loop does the further splitting from the right cell.
          const_cast<SpaceShip*>(kind.child)->SpaceShip::FastDeath(damage);
          if (childCube && childCube->childZazu.Get() && grandPool)
            Split(KindOf(*childCube, level, grandPool), BoxOf(*childCube, at, turned), level, true, damage * 0.5f);
        }
    return;
  }
  if (!kind.pool) return;
  std::shared_ptr<FlockGroup> group;
  // One group is fetched per split and handed to each fragment. Without flocking or a manager it
  // stays null, and Release then clears whatever group a reused cube had.
  if (kind.cube->useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetGroup(flocks->GetNextFlockId());
  // The grid is counted before the first fragment becomes active: n = 2 adds 8.
  CampaignProgress::IncZazu(n * n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        engine::GameObject* object =
            Release(*kind.pool, CellCentre(box, n, i, j, k), box.rotation * RandomRightAngle(), level, group);
        // An empty result from the pool leaves its cell without a cube. The nuclear share is dealt
        // after Release, when the child already has its place and level and is active.
        if (!object || !nuclear) continue;
        if (SpaceShip* child = object->GetComponent<SpaceShip>()) child->AddDamage(shipType, EDamageType::Explosion, damage, nullptr);
      }
}

engine::GameObject* ZazuShip::Release(ZPoolerObjects& pool, const engine::Vector3& at, const engine::Quaternion& rotation,
                                      int level, const std::shared_ptr<FlockGroup>& group) {
  engine::GameObject* object = pool.GetPooledObject();
  if (!object) return nullptr;
  object->transform().SetPositionAndRotation(at, rotation);
  if (SpaceShip* child = object->GetComponent<SpaceShip>()) {
    child->IsZazu = true;
    child->SetLevel(level);
    child->Group = group;
  }
  // Activation comes last because it runs OnEnable, which must find the new pose, level and group
  // instead of those of the object's previous use.
  object->SetActive(true);
  return object;
}

// [SECTION] The boss

ZazuBoss::ZazuBoss() { inlineAmount = 2; }

// The mutex and the pools cannot be copied, so the copy takes the designer data by name and its
// own run-time state starts at the defaults. A designer field added to the boss must be added here
// too, or copies will lose it.
ZazuBoss::ZazuBoss(const ZazuBoss& other)
    : ZazuShip(other),
      childsLimit(other.childsLimit),
      shieldObj(other.shieldObj),
      chargerPrefab(other.chargerPrefab),
      chargerAmount(other.chargerAmount),
      minHpActivator(other.minHpActivator),
      healerPrefab(other.healerPrefab),
      healerAmount(other.healerAmount) {}

// Defined here because the header only declares ZPoolerObjects, and destroying the owning pointers
// needs the full type.
ZazuBoss::~ZazuBoss() = default;

float ZazuBoss::ShieldAlpha() const {
  engine::GameObject* shield = shieldObj.Get();
  engine::Renderer* renderer = shield ? shield->GetComponentInChildren<engine::Renderer>() : nullptr;
  auto material = renderer ? renderer->sharedMaterial() : nullptr;
  return material ? material->GetColor("_Color").a : 0.0f;
}

void ZazuBoss::SetShieldAlpha(float alpha) {
  engine::GameObject* shield = shieldObj.Get();
  engine::Renderer* renderer = shield ? shield->GetComponentInChildren<engine::Renderer>() : nullptr;
  if (!renderer) return;
  std::shared_ptr<engine::Material> material = renderer->material();
  // The clamp matters: the fades below pass values from -0.5 to 1.5.
  if (material) material->SetColor("_Color", material->GetColor("_Color").WithAlpha(engine::Mathf::Clamp01(alpha)));
}

void ZazuBoss::OnEnable() {
  ZazuShip::OnEnable();
  // The shield: opaque, shown, and a fresh pool of chargers released one second apart.
  SetShieldAlpha(1);
  if (engine::GameObject* shield = shieldObj.Get()) shield->SetActive(true);
  DestroyChargers();
  // Raised before the new pool exists. Chargers of the previous shield keep the old number, so
  // DecChild ignores them, and a release still waiting from then ends itself.
  ++shieldGeneration;
  // The full number is set before the first charger appears, so one destroyed early counts against
  // all that are still to come.
  currentChargers = chargerAmount;
  if (engine::GameObject* charger = chargerPrefab.Get()) {
    poolCharger = std::make_unique<ZPoolerObjects>(charger, 1);
    StartRoutine(ReleaseChildren(poolCharger.get(), chargerAmount, 1));
  }
  StartRoutine(ShieldFadeIn());
  regenActive = false;
  listen = false;
}

void ZazuBoss::OnDisable() {
  // The subscription is made when the shield has faded, so a boss disabled behind its shield has
  // none to remove.
  if (listen) {
    OnHealthChanged.UnsubscribeOwner(this);
    listen = false;
  }
}

void ZazuBoss::OnDestroy() {
  DestroyChargers();
  if (poolHealer) poolHealer->OnDestroy(0);
  poolHealer.reset();
}

void ZazuBoss::DestroyChargers() {
  if (!poolCharger) return;
  poolCharger->OnDestroy(0);
  poolCharger.reset();
}

engine::Routine ZazuBoss::ReleaseChildren(ZPoolerObjects* pool, int count, float delay) {
  // Each wait lets the boss be enabled anew or the pool be destroyed. The pointer is therefore
  // compared with the pools the boss owns now before it is followed.
  const int generation = shieldGeneration;
  for (int i = 0; i < count; ++i) {
    // The pool went with its shield: this release is over.
    if (generation != shieldGeneration || (pool != poolCharger.get() && pool != poolHealer.get())) co_return;
    if (engine::GameObject* object = pool->GetPooledObject()) {
      if (auto* child = object->GetComponent<ZazuBossChild>()) {
        // Boss, generation and level must be set before activation: the OnEnable of a charger or
        // healer aims at the boss, and the healer's routine ends if it finds none.
        child->boss = this;
        child->shieldGeneration = generation;
        child->SetLevel(currentLevel);
      }
      object->transform().SetPosition(transform()->position());
      object->SetActive(true);
    }
    co_await engine::Wait::Seconds(delay);
  }
}

engine::Routine ZazuBoss::ShieldFadeIn() {
  // t = 0, 0.1, ... 1.9: twenty flickers, each timed from the start so that the waits do not
  // add up to more than the two seconds.
  const float start = engine::Time::time();
  for (int step = 0; step < 20; ++step) {
    const float t = static_cast<float>(step) * 0.1f;
    // The range is one wide and climbs with t: -0.5 to 0.5 at the start, 0 to 1 at one second.
    // About half of the first draws are clamped to fully transparent.
    SetShieldAlpha(engine::Random::Range(t / 2 - 0.5f, t / 2 + 0.5f));
    co_await engine::Wait::Seconds(start + t + 0.1f - engine::Time::time());
  }
  SetShieldAlpha(1);
}

// Mirrors the fade in, from a range of 0.5 to 1.5 down to around zero. The shield object stays
// active for these two seconds, so AddDamage still refuses hits until it is switched off.
engine::Routine ZazuBoss::ShieldFadeOut() {
  const float start = engine::Time::time();
  for (int step = 0; step < 20; ++step) {
    const float t = static_cast<float>(step) * 0.1f;
    SetShieldAlpha(engine::Random::Range((1 - t / 2) - 0.5f, (1 - t / 2) + 0.5f));
    co_await engine::Wait::Seconds(start + t + 0.1f - engine::Time::time());
  }
  if (engine::GameObject* shield = shieldObj.Get()) shield->SetActive(false);
  DestroyChargers();
  // Health is watched from here on, once the shield no longer blocks damage. The flag lets
  // OnDisable remove this subscription, which captures the boss.
  listen = true;
  OnHealthChanged.Subscribe([this](ZHealth* sender, float factor) { HealthChanged(sender, factor); }, this);
}

void ZazuBoss::DecChild(const ZazuBossChild& child) {
  // A charger of an earlier shield (a reused boss's old pool) does not count for this one.
  if (child.shieldGeneration != shieldGeneration || !poolCharger) return;
  int left;
  {
    // The result is copied out under the lock, so that just one of several simultaneous deaths
    // sees zero and starts the fade; with six chargers that is the sixth. The routine is started
    // after the lock is released.
    std::lock_guard<std::mutex> lock(lockCharger);
    left = --currentChargers;
  }
  if (left == 0) StartRoutine(ShieldFadeOut());
}

void ZazuBoss::HealthChanged(ZHealth*, float factor) {
  // At a limit of 0.2, a factor of 0.2 or 0.15 calls the healers, while 0 does not, since the boss
  // is then dead. The flag is set before the prefab is looked up and is cleared in OnEnable, so
  // later changes in the same life do nothing.
  if (regenActive || factor > minHpActivator || factor <= 0) return;
  regenActive = true;
  engine::GameObject* healer = healerPrefab.Get();
  if (!healer) return;
  if (poolHealer) poolHealer->OnDestroy(0);
  poolHealer = std::make_unique<ZPoolerObjects>(healer, 1);
  StartRoutine(ReleaseChildren(poolHealer.get(), healerAmount, 0.5f));
}

bool ZazuBoss::AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider*) {
  // An active shield swallows the hit whole and reports it as not taken.
  if (engine::GameObject* shield = shieldObj.Get(); shield && shield->activeSelf()) return false;
  return ZazuShip::AddDamage(damageOwner, damageType, dmg, nullptr);
}

// Both arguments are ignored: even a nuclear kill releases the boss's cubes shown and unhurt, with
// no unseen chain. There is no pool lookup here either; OnKilled and FastDeath have tried that
// first.
void ZazuBoss::GenerateChilds(bool, float) {
  if (!pooler) return;
  const int n = std::max(1, inlineAmount);
  const int cells = n * n * n;
  // More cubes than cells would search for a free cell for ever.
  const int released = std::clamp(childsLimit, 0, cells);
  std::vector<bool> taken(static_cast<size_t>(cells), false);
  std::vector<int> chosen;
  for (int m = 0; m < released; ++m) {
    // Each draw covers just the cells still free, so no draw has to be repeated.
    int index = engine::Random::Range(0, cells - m);
    // The first free cell at or after the drawn index, counting free cells only.
    int free = -1;
    // With cells 0 and 2 taken, a draw of 1 skips cell 0, counts cell 1 as 0, skips cell 2 and
    // settles on cell 3.
    for (int cell = 0; cell < cells; ++cell) {
      if (taken[static_cast<size_t>(cell)]) continue;
      if (++free == index) {
        taken[static_cast<size_t>(cell)] = true;
        chosen.push_back(cell);
        break;
      }
    }
  }
  std::shared_ptr<FlockGroup> group;
  if (useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetGroup(flocks->GetNextFlockId());
  CampaignProgress::IncZazu(released);
  const engine::Transform& core = rotationCube.Get() ? *rotationCube.Get() : *transform();
  const Box box{core.position(), core.rotation(), cubeSize};
  for (int cell : chosen) {
    // Unpacks the cell number with k running fastest: for n = 2, cell 6 is i = 1, j = 1, k = 0.
    const int i = cell / (n * n), j = (cell / n) % n, k = cell % n;
    Release(*pooler, CellCentre(box, n, i, j, k), box.rotation * RandomRightAngle(), currentLevel, group);
  }
}

// [SECTION] Chargers and healers

void ZazuCharger::OnEnable() {
  ZazuBossChild::OnEnable();
  // The end points are set before the line is enabled, so a reused charger does not show the line
  // of its last use.
  CustomUpdate();
  if (engine::LineRenderer* line = chargerLine.Get()) {
    line->useWorldSpace = true;
    line->SetEnabled(true);
  }
}

void ZazuCharger::CustomUpdate() {
  ZazuBoss* own = boss.Get();
  engine::LineRenderer* line = chargerLine.Get();
  if (!own || !line) return;
  const engine::Vector3 centre = own->transform()->position();
  dir = engine::Vec3::Normalized(transform()->position() - centre);
  line->SetPositionCount(2);
  line->SetPosition(0, transform()->position());
  // The line stops at the shield's surface, not at the boss: a charger 50 from the centre with a
  // radius of 20 draws from 50 in to 20.
  line->SetPosition(1, centre + dir * shieldRadius);
}

void ZazuCharger::OnKilled(bool nuclear) {
  ZazuBossChild::OnKilled(nuclear);
  if (engine::LineRenderer* line = chargerLine.Get()) line->SetEnabled(false);
  // The boss counts the charger out here; the last one of the current shield starts the fade.
  if (ZazuBoss* own = boss.Get()) own->DecChild(*this);
}

void ZazuHealer::UpdateWithLvl() {
  ZazuBossChild::UpdateWithLvl();
  HealPerSec = healPerSec.GetCurrentValue(currentLevel);
}

void ZazuHealer::OnEnable() {
  ZazuBossChild::OnEnable();
  CustomUpdate();
  if (engine::Transform* effect = healEffect.Get()) effect->gameObject()->SetActive(true);
  StartRoutine(Heal());
}

void ZazuHealer::CustomUpdate() {
  ZazuBoss* own = boss.Get();
  if (engine::Transform* effect = healEffect.Get(); effect && own) effect->LookAt(own->transform()->position());
}

void ZazuHealer::CustomStop() {
  if (engine::Transform* effect = healEffect.Get()) effect->gameObject()->SetActive(false);
}

engine::Routine ZazuHealer::Heal() {
  // The random first wait spreads the healers' pulses over the second instead of letting them fall
  // in step.
  co_await engine::Wait::Seconds(engine::Random::Range(0.0f, 1.0f));
  for (;;) {
    // The boss is fetched again after each wait, as it may have gone in the meantime. Once it is
    // gone or inactive the routine ends for good, and the next OnEnable starts a new one.
    ZazuBoss* own = boss.Get();
    if (!own || !own->gameObject()->activeInHierarchy()) co_return;
    if (own->CurrentHealth() < own->MaxHealth()) own->SetHealth(own->CurrentHealth() + HealPerSec);
    co_await engine::Wait::Seconds(1);
  }
}

}  // namespace spacetd

// SmartExplosion, SmartShipExploder, StructureExplosion, SmartLifetime.
#include "campaign2/SmartExplosion.h"

#include "campaign2/EnemyGenerator.h"
#include "core/SfxManager.h"
#include "core/ZPoolerObjects.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

namespace {
// Gives null for a null prefab or when there is no SfxManager, so each caller tests the pool
// before it takes an object from it.
ZPoolerObjects* PoolOf(engine::GameObject* prefab, int amount) {
  if (!prefab) return nullptr;
  SfxManager* effects = SfxManager::GetInstance();
  return effects ? effects->GetPool(prefab, amount, true) : nullptr;
}
}  // namespace

// [SECTION] The wreck

void SmartExplosion::Awake() {
  pool1_ = PoolOf(moduleExplosion, 0);
  pool2_ = PoolOf(shipExplosion, 0);
  // Each wreck dissolves through its own material object, so its slice amount can run without
  // touching the template. SetColors writes to dissolveMaterial, so colours must be set before
  // this copy is made.
  myMaterial = dissolveMaterial ? std::make_shared<engine::Material>(*dissolveMaterial) : engine::Material::Create("Standard", "Wreck");
  myMaterial->SetFloat("_SliceAmount", 0);
}

// The hull's renderers and modules are taken at the first activation, before any explosion is
// parented to the wreck.
void SmartExplosion::InitParts() {
  // Without this guard a reused wreck would also collect the renderers of explosions still
  // parented to it and give them the hull's dissolve material.
  if (partsTaken_) return;
  partsTaken_ = true;
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(true)) {
    renderer->SetSharedMaterial(myMaterial);
    renderers_.emplace_back(renderer);
  }
  listModules.clear();
  // Only direct children are tested, while the renderer search above covers the whole tree, so a
  // module nested deeper gets no explosion of its own.
  for (int i = 0; i < transform()->childCount(); ++i)
    if (auto* module = transform()->GetChild(i)->gameObject()->GetComponent<EnemyModule>()) listModules.emplace_back(module);
}

float SmartExplosion::SliceAmount() const { return myMaterial ? myMaterial->GetFloat("_SliceAmount") : 0; }

// Expects a switched-off wreck: the pose and motion are written first, and the SetActive at the
// end leads to OnEnable, which starts the explosions and the dissolve.
void SmartExplosion::Init(engine::Rigidbody* shipBody, SpaceShip& ship) {
  engine::Transform& from = *ship.transform();
  transform()->SetPositionAndRotation(from.position(), from.rotation());
  transform()->SetLocalScale(from.localScale());
  // A kinematic or resting body says nothing about how the ship was moving, so the wreck then
  // coasts along its nose at the ship's Speed. forward() is already the ship's, because the
  // rotation was copied above.
  if (shipBody && !shipBody->isKinematic && engine::Vec3::SqrMagnitude(shipBody->velocity) > 0)
    velocity = shipBody->velocity;
  else
    velocity = transform()->forward() * ship.Speed;
  angularDrag = shipBody ? shipBody->angularDrag : 0.05f;
  angularVelocity = shipBody ? shipBody->angularVelocity : engine::Vector3(0, 0, 0);
  // A spin below 0.001 rad/s counts as none and is replaced by a random one of at most 0.6 rad/s,
  // about 34 degrees per second.
  if (engine::Vec3::SqrMagnitude(angularVelocity) < 1e-6f) angularVelocity = engine::Random::InsideUnitSphere() * 0.6f;
  gameObject()->SetActive(true);
}

void SmartExplosion::OnEnable() {
  InitParts();
  // A wreck from the pool still holds the slice amount 1 of its last life and would start out
  // dissolved.
  if (myMaterial) myMaterial->SetFloat("_SliceAmount", 0);
  StartRoutine(AnimateDissolve());
  StartRoutine(AnimateLifetime());
}

void SmartExplosion::FixedUpdate() {
  float dt = engine::Time::fixedDeltaTime();
  transform()->SetPosition(transform()->position() + velocity * dt);
  float speed = engine::Vec3::Magnitude(angularVelocity);
  // The spin is a world-space axis times radians per second, and the constant turns radians into
  // degrees: 0.6 rad/s over a 0.02 s step is about 0.69 degrees. The threshold keeps the axis
  // division away from zero.
  if (speed > 1e-6f)
    transform()->SetRotation(engine::Quat::AngleAxis(speed * dt * 57.29578f, angularVelocity / speed) * transform()->rotation());
  // Drag slows the spin only; at 0.05 and a 0.02 s step it keeps 0.999 of it per step. The
  // velocity is never damped.
  angularVelocity = angularVelocity * (1.0f - angularDrag * dt);
}

void SmartExplosion::CreateExplosions() {
  for (const auto& entry : listModules) {
    EnemyModule* module = entry.Get();
    engine::GameObject* boom = module && pool1_ ? pool1_->GetPooledObject() : nullptr;
    if (!boom) continue;
    // Parenting makes the explosion travel with the drifting module. The local position and scale
    // are set afresh because a pooled object may carry those of its last use, and activation comes
    // last so that it starts in place.
    boom->transform().SetParent(module->transform(), false);
    boom->transform().SetLocalPosition({0, 0, 0});
    boom->transform().SetLocalScale({1, 1, 1});
    boom->SetActive(true);
  }
  if (engine::GameObject* boom = pool2_ ? pool2_->GetPooledObject() : nullptr) {
    boom->transform().SetParent(transform(), false);
    boom->transform().SetLocalPosition({0, 0, 0});
    boom->transform().SetLocalScale({1, 1, 1});
    boom->SetActive(true);
  }
}

void SmartExplosion::SetColors(const engine::Color& main, const engine::Color& secondary) {
  mainColor = main;
  secondaryColor = secondary;
  if (!dissolveMaterial) dissolveMaterial = engine::Material::Create("Standard", "Wreck");
  dissolveMaterial->SetColor("_MainColor", main);
  dissolveMaterial->SetColor("_SecondaryColor", secondary);
}

// The slice amount climbs from 0 to dissolveFactor in the first stage and from there to 1 in the
// second. With a factor of 0.5, half of stage one gives 0.25 and half of stage two gives 0.75.
engine::Routine SmartExplosion::AnimateDissolve() {
  CreateExplosions();
  Timer stage;
  stage.Activate(dissolveTime1);
  while (stage.IsActive()) {
    myMaterial->SetFloat("_SliceAmount", stage.Progress() * dissolveFactor);
    co_await engine::Wait::NextFixed();
  }
  stage.Activate(dissolveTime2);
  while (stage.IsActive()) {
    myMaterial->SetFloat("_SliceAmount", dissolveFactor + stage.Progress() * (1 - dissolveFactor));
    co_await engine::Wait::NextFixed();
  }
  // The loop can end before a progress of exactly 1 was written, so the final value is set by
  // hand.
  myMaterial->SetFloat("_SliceAmount", 1);
}

engine::Routine SmartExplosion::AnimateLifetime() {
  co_await engine::Wait::Seconds(lifetime);
  gameObject()->SetActive(false);
}

// [SECTION] The ship side

void SmartShipExploder::OnDisable() {
  if (isApplicationQuitting || !shipPrefab.Get()) return;
  auto* ship = GetComponent<SpaceShip>();
  // A ship switched off while scale() is above zero did not die and leaves no wreck.
  // SmartOnCollision sets the health to 0 before it switches the ship off, so a rammer's wreck
  // depends on that order.
  if (!ship || ship->scale() > 0) return;
  ZPoolerObjects* pool = PoolOf(shipPrefab.Get(), 0);
  engine::GameObject* wreck = pool ? pool->GetPooledObject() : nullptr;
  auto* explosion = wreck ? wreck->GetComponent<SmartExplosion>() : nullptr;
  if (!explosion) return;
  ++wrecks;
  explosion->Init(GetComponent<engine::Rigidbody>(), *ship);
}

// [SECTION] Structures

void StructureExplosion::DoExplosion() { StartRoutine(Sequence()); }

void StructureExplosion::ExplodeComponent(engine::Transform& component) {
  Explode(component.position(), componentExplosionSize, explosionPrefab);
}

void StructureExplosion::Explode(const engine::Vector3& position, float size, engine::GameObject* prefab) {
  ZPoolerObjects* pool = PoolOf(prefab, 1);
  engine::GameObject* boom = pool ? pool->GetPooledObject() : nullptr;
  if (!boom) return;
  // The explosion stands free in the world, so it outlives the structure or turret that is
  // switched off around it.
  boom->transform().SetParent(nullptr, true);
  boom->transform().SetPosition(position);
  boom->transform().SetLocalScale(engine::Vector3(size));
  boom->SetActive(true);
}

// Picks a box, then a point in the ellipsoid that fits inside it, turned with the box. A box of
// scale (4, 2, 10) gives offsets of up to 2, 1 and 5 along its axes. Without a usable box the
// structure's own position serves.
engine::Vector3 StructureExplosion::GetRandomPosition() const {
  if (explosionBoxes.empty()) return transform()->position();
  engine::Transform* box = explosionBoxes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(explosionBoxes.size())))].Get();
  if (!box) return transform()->position();
  engine::Vector3 point = engine::Random::InsideUnitSphere();
  engine::Vector3 half = box->lossyScale() * 0.5f;
  return box->position() + box->rotation() * engine::Vector3(point.x * half.x, point.y * half.y, point.z * half.z);
}

// With the default delays about six small explosions go off half a second apart before the large
// one. The timer is read only between waits, so the large one can come up to one secondaryDelay
// after mainDelay. The object must stay active until the end, since the routine runs on it.
engine::Routine StructureExplosion::Sequence() {
  Timer timer;
  timer.Activate(mainDelay);
  while (timer.IsActive()) {
    Explode(GetRandomPosition(), secondaryExplosionSize, secondaryExplosionPrefab);
    co_await engine::Wait::Seconds(secondaryDelay);
  }
  Explode(transform()->position(), mainExplosionSize, mainExplosionPrefab);
  co_await engine::Wait::Seconds(meshDelay);
  gameObject()->SetActive(false);
}

// [SECTION] Lifetime

void SmartLifetime::OnEnable() { StartRoutine(Run()); }

engine::Routine SmartLifetime::Run() {
  co_await engine::Wait::Seconds(lifeTime);
  gameObject()->SetActive(false);
}

}  // namespace spacetd

// DissolveManager, its pools and their items.
#include "enemies/DissolveManager.h"

#include "core/ZHealth.h"
#include "core/ZPoolLifeTime.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"

namespace spacetd {

// [SECTION] Items

DissolveItem::DissolveItem(engine::GameObject* templateObject) {
  engine::GameObject* copy = engine::Instantiate(templateObject);
  // The copy is held through refs, and its components are looked up once here. A template may lack
  // some of them (the dummy has no DissolveOnEnable), so each later use tests its ref first.
  gameObject = copy;
  transform = &copy->transform();
  rb = copy->GetComponent<engine::Rigidbody>();
  dissolve = copy->GetComponent<DissolveOnEnable>();
  poolLifeTime = copy->GetComponent<ZPoolLifeTime>();
}

// Runs while the copy is still switched off: the Activate methods place and push it first, then
// make it visible. If the copy has been destroyed, nothing happens.
void DissolveItem::Initialize(engine::Transform& source, engine::Rigidbody* sourceBody, ZHealth* health) {
  engine::Transform* self = transform.Get();
  if (!self) return;
  self->SetPositionAndRotation(source.position(), source.rotation());
  self->SetLocalScale(source.localScale());
  engine::Rigidbody* body = rb.Get();
  if (sourceBody && body) {
    if (sourceBody->isKinematic) {
      // A kinematic ship is moved by code: its copy flies on at the ship's nominal speed.
      ship = source.gameObject()->GetComponent<SpaceShip>();
      // A ship facing (0, 0, 1) with a NetSpeed of 12 gives its copy the velocity (0, 0, 12).
      if (SpaceShip* owner = ship.Get()) body->velocity = source.forward() * owner->NetSpeed;
    } else {
      body->velocity = sourceBody->velocity;
      body->angularDrag = sourceBody->angularDrag;
      body->angularVelocity = sourceBody->angularVelocity;
    }
    // Taken over in both cases, because the copy's mass also goes into the blast at the end of the
    // dissolve.
    body->mass = sourceBody->mass;
  } else if (body) {
    // Without a source body the copy has to start at rest, as a reused one may still carry the
    // motion of its last death.
    body->velocity = engine::Vector3(0, 0, 0);
    body->angularVelocity = engine::Vector3(0, 0, 0);
  }
  // Dummies pass no health, and their items have no dissolve effect to receive it.
  if (health)
    if (DissolveOnEnable* effect = dissolve.Get()) effect->SetDamage(health->maxHealth);
}

void DissolveItem::Initialize(const engine::Vector3& position, const engine::Quaternion& rotation) {
  engine::Transform* self = transform.Get();
  if (!self) return;
  self->SetPositionAndRotation(position, rotation);
  if (engine::Rigidbody* body = rb.Get()) {
    body->velocity = engine::Vector3(0, 0, 0);
    body->angularVelocity = engine::Vector3(0, 0, 0);
  }
}

// [SECTION] Pools

DissolvePool::DissolvePool(engine::GameObject* templateObject) : dissolvePrefab(templateObject) {
  // A pool without a template is allowed: it stays empty and GetPooled returns null.
  if (!templateObject) return;
  // The mesh is the key for the lookup by mesh. The search includes inactive children, since
  // templates are kept switched off.
  if (auto* filter = templateObject->GetComponentInChildren<engine::MeshFilter>(true)) mesh = filter->sharedMesh();
}

// Being inactive is the sole mark of a free item, so a result counts as taken only once its copy
// is switched on; two calls before that return the same item. Items whose copy was destroyed are
// passed over.
DissolveItem* DissolvePool::GetPooled() {
  for (auto& item : pooledList)
    if (engine::GameObject* copy = item->gameObject.Get(); copy && !copy->activeSelf()) return item.get();
  engine::GameObject* source = dissolvePrefab.Get();
  if (!source) return nullptr;
  pooledList.push_back(std::make_unique<DissolveItem>(source));
  return pooledList.back().get();
}

DissolveItem* DissolvePool::ActivateDissolve(engine::Transform& source, engine::Rigidbody* rb, ZHealth* health,
                                             float dissolveTime) {
  DissolveItem* item = GetPooled();
  if (!item) return nullptr;
  item->Initialize(source, rb, health);
  // Must come before SetActive, because OnEnable reads dissolveTime to schedule the switch-off: 2
  // gives 5 seconds.
  if (DissolveOnEnable* effect = item->dissolve.Get()) effect->dissolveTime = dissolveTime;
  item->gameObject.Get()->SetActive(true);
  return item;
}

DissolveItem* DissolvePool::ActivateDissolve(const engine::Vector3& position, const engine::Quaternion& rotation,
                                             float dissolveTime) {
  DissolveItem* item = GetPooled();
  if (!item) return nullptr;
  item->Initialize(position, rotation);
  if (DissolveOnEnable* effect = item->dissolve.Get()) effect->dissolveTime = dissolveTime;
  item->gameObject.Get()->SetActive(true);
  return item;
}

DissolveItem* DissolvePool::ActivateDummy(engine::Transform& source, engine::Rigidbody* rb, float lifeTime) {
  DissolveItem* item = GetPooled();
  if (!item) return nullptr;
  item->Initialize(source, rb, nullptr);
  if (ZPoolLifeTime* life = item->poolLifeTime.Get()) life->lifeTime = lifeTime;
  item->gameObject.Get()->SetActive(true);
  return item;
}

// Deletes the items too, so item pointers handed out earlier must not be used after this.
void DissolvePool::ClearPool() {
  for (auto& item : pooledList)
    if (engine::GameObject* copy = item->gameObject.Get()) engine::DestroyImmediate(copy);
  pooledList.clear();
}

// [SECTION] Manager

DissolveManager::DissolveManager(const DissolveManager& other)
    : engine::Component(other), dissolveDummy(other.dissolveDummy), dissolvePrefabs(other.dissolvePrefabs) {}

// The search lets callers reach the manager before its Awake has run; Awake then finds itself
// registered and stays.
DissolveManager* DissolveManager::GetInstance() {
  if (DissolveManager* registered = instance_.Get()) return registered;
  DissolveManager* found = engine::World::FindObjectOfType<DissolveManager>();
  if (!found) return nullptr;
  instance_ = found;
  found->Init();
  return found;
}

void DissolveManager::Awake() {
  // A second manager removes its own object and leaves the first one's registration and pools
  // alone.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  // The pools are built on first use, so that the templates may be given after the component.
  instance_ = this;
}

void DissolveManager::Init() {
  // The flag is shared by all managers while the pools belong to one, so both are tested: a new
  // manager with the flag still set builds its own. Templates added after this has run get no
  // pool.
  if (initialized_ && listDummy_) return;
  initialized_ = true;
  listDummy_ = std::make_unique<DissolvePool>(dissolveDummy.Get());
  list_.clear();
  for (auto& prefab : dissolvePrefabs) {
    if (engine::GameObject* source = prefab.Get()) source->SetActive(false);
    list_.push_back(std::make_unique<DissolvePool>(prefab.Get()));
  }
}

DissolvePool* DissolveManager::GetDissolvePool(const engine::GameObject* dissolvePrefab) {
  Init();
  for (auto& pool : list_)
    if (pool->dissolvePrefab.Get() == dissolvePrefab) return pool.get();
  return nullptr;
}

DissolvePool* DissolveManager::GetDissolvePool(const std::shared_ptr<engine::Mesh>& mesh) {
  Init();
  // Pools whose template has no mesh hold null as well, and a null argument would match them.
  if (!mesh) return nullptr;
  for (auto& pool : list_)
    if (pool->mesh == mesh) return pool.get();
  return nullptr;
}

void DissolveManager::ClearPools() {
  if (listDummy_) listDummy_->ClearPool();
  for (auto& pool : list_) pool->ClearPool();
}

void DissolveManager::OnDestroy() {
  // A duplicate removed by Awake must not unregister the real manager or reset the shared flag.
  if (instance_.Get() != this) return;
  instance_ = nullptr;
  initialized_ = false;
  ClearPools();
}

}  // namespace spacetd

// FallApart and SplitShipActivator.
#include "enemies/FallApart.h"

#include "core/SfxManager.h"
#include "core/ZPoolerObjects.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Shader.h"

namespace spacetd {

// [SECTION] Pieces

void FallApartItem::Init() {
  // Emptied first, so a repeated Init does not list materials twice.
  mats.clear();
  for (auto& entry : renderers)
    if (engine::Renderer* renderer = entry.Get())
      for (auto& material : renderer->materials()) mats.push_back(material);
  // Looked up once here because SetDissolve runs on each fixed step of a dissolve.
  propId = engine::Shader::PropertyToID("_SliceAmount");
  vertices.clear();
  if (engine::Transform* shown = mesh.Get())
    if (auto* filter = shown->gameObject()->GetComponentInChildren<engine::MeshFilter>(true); filter && filter->sharedMesh())
      vertices = filter->sharedMesh()->vertices();
}

void FallApartItem::SetDissolve(float value) {
  for (auto& material : mats) material->SetFloat(propId, value);
}

// Frees one piece from the ship: the mesh moves under the piece, the piece moves to the top level,
// and both keep their place in the world. A piece without a body is still shown but gets no push.
void FallApartItem::Split(float power, float radius, float spin, engine::Rigidbody* rigidbody) {
  engine::Transform* piece = part.Get();
  if (!piece) return;
  if (engine::Transform* shown = mesh.Get()) shown->SetParent(piece, true);
  piece->SetParent(nullptr, true);
  piece->gameObject()->SetActive(true);
  engine::Rigidbody* body = rb.Get();
  if (!body) return;
  // The piece starts with the core's motion, so the break-up carries on along the ship's path.
  body->velocity = rigidbody ? rigidbody->velocity : engine::Vector3(0, 0, 0);
  const engine::Vector3 baseSpin = rigidbody ? rigidbody->angularVelocity : engine::Vector3(0, 0, 0);
  // The factor turns degrees into radians: a spin of 90 adds about 1.57 radians per second around
  // a random axis.
  body->angularVelocity = baseSpin + engine::Random::OnUnitSphere() * (spin * 0.017453292f);
  const engine::Transform* centre = explosionPoint.Get();
  const engine::Vector3 from = (centre ? centre->position() : piece->position()) + engine::Random::InsideUnitSphere() * 5.0f;
  // Force and reach both grow with the piece's mass: mass 2 with power 20 and radius 5 gives an
  // impulse of 40 within 10 units. The random offset of up to 5 units varies the direction of the
  // push.
  body->AddExplosionForce(body->mass * power, from, body->mass * radius, 0, engine::EForceMode::Impulse);
}

// Undoes Split. The piece returns to the parent's origin while the mesh is still its child, so the
// mesh rides back with it; only then is the mesh moved to the parent. Hiding the piece comes last,
// or the mesh would be hidden along with it.
void FallApartItem::Reset(engine::Transform* parent) {
  if (engine::Transform* piece = part.Get()) {
    piece->SetParent(parent, true);
    piece->SetLocalPosition({0, 0, 0});
    piece->SetLocalRotation(engine::Quat::Identity);
  }
  if (engine::Transform* shown = mesh.Get()) shown->SetParent(parent, true);
  if (engine::Transform* piece = part.Get()) piece->gameObject()->SetActive(false);
  Exploded = false;
}

engine::Vector3 FallApartItem::GetRandPosition() const {
  const engine::Transform* shown = mesh.Get();
  if (!shown) return {0, 0, 0};
  // Without vertices the mesh's own position serves, so Range is not asked to draw from an empty
  // list.
  if (vertices.empty()) return shown->position();
  const int index = engine::Random::Range(0, static_cast<int>(vertices.size()));
  return shown->TransformPoint(vertices[static_cast<size_t>(index)]);
}

// [SECTION] The copy

FallApart::FallApart(const FallApart& other)
    : engine::Component(other),
      destroyAtTheEnd(other.destroyAtTheEnd),
      midCollider(other.midCollider),
      rigidbody(other.rigidbody),
      midMesh(other.midMesh),
      renderers(other.renderers),
      baseDestructDelay(other.baseDestructDelay),
      destructExplosion(other.destructExplosion),
      destructSize(other.destructSize),
      minDestructionDelay(other.minDestructionDelay),
      maxDestructionDelay(other.maxDestructionDelay),
      destructTime(other.destructTime),
      angularSpeed(other.angularSpeed),
      explosionTimeFactor(other.explosionTimeFactor),
      impulsePowerFactor(other.impulsePowerFactor),
      explosionRadiusFactor(other.explosionRadiusFactor),
      bigExplosion(other.bigExplosion),
      bigExpSize(other.bigExpSize),
      smallExplosion(other.smallExplosion),
      smallMinDelay(other.smallMinDelay),
      smallMaxDelay(other.smallMaxDelay),
      smallMinSize(other.smallMinSize),
      smallMaxSize(other.smallMaxSize) {
  // The designer's references only: every copy reads its own materials and vertices.
  for (const FallApartItem& source : other.items) {
    // Materials, vertices, the Exploded flag and the running routine are left out; Awake fills the
    // first two through Init.
    FallApartItem item;
    item.part = source.part;
    item.collider = source.collider;
    item.explosionPoint = source.explosionPoint;
    item.rb = source.rb;
    item.mesh = source.mesh;
    item.renderers = source.renderers;
    items.push_back(std::move(item));
  }
}

void FallApart::Awake() {
  // The core is handled as one more item so that it can share Explode and TwoPhaseDissolve. It
  // stays outside `items`, so ResetItems and PartsExploded do not touch it. Its fields must be set
  // before Init, which reads the renderers and the mesh.
  baseItem_.part = transform();
  baseItem_.renderers = renderers;
  baseItem_.collider = midCollider;
  baseItem_.rb = rigidbody;
  baseItem_.mesh = midMesh;
  for (FallApartItem& item : items) item.Init();
  baseItem_.Init();
}

void FallApart::Activate(engine::Transform& owner, engine::Rigidbody* rbOwner, SpaceShip* spaceShip) {
  // The pose and speed are set while the copy is still off, since switching it on starts the
  // routines in OnEnable.
  transform()->SetPositionAndRotation(owner.position(), owner.rotation());
  if (engine::Rigidbody* body = rigidbody.Get(); body && rbOwner) {
    if (rbOwner->isKinematic) {
      // For a kinematic owner the speed is built from NetSpeed along the nose instead of being
      // read from its body.
      if (spaceShip) body->velocity = transform()->forward() * spaceShip->NetSpeed;
    } else {
      body->velocity = rbOwner->velocity;
      body->angularVelocity = rbOwner->angularVelocity;
    }
  }
  gameObject()->SetActive(true);
}

// True for an empty list too, but nothing asks then: OnEnable starts the core's end itself when
// there are no pieces.
bool FallApart::PartsExploded() const {
  for (const FallApartItem& item : items)
    if (!item.Exploded) return false;
  return true;
}

void FallApart::ResetItems() {
  for (FallApartItem& item : items) item.Reset(transform());
}

void FallApart::CreateSmall(const engine::Vector3& pos, engine::Transform* parent) const {
  ZBoozinga::ActivateSmall(smallExplosion, pos, smallMinSize, smallMaxSize, parent);
}

void FallApart::CreateBig(EBigExplosion expType, const engine::Vector3& pos, float size, engine::Transform* parent) const {
  ZBoozinga::ActivateBig(expType, pos, size, size, parent);
}

void FallApart::OnEnable() {
  // Skipped the first time, when nothing has been split. Later it gathers the pieces left loose by
  // the last run and clears their Exploded flags; otherwise the first split would already count as
  // the last.
  if (initiated_) ResetItems();
  coreStartedAt_ = -1;
  for (FallApartItem& item : items) {
    item.SetDissolve(0);
    // The routines keep a pointer to the item, so `items` must not grow or shrink while they run.
    item.routine = StartRoutine(Explode(&item));
    StartRoutine(SplitDelay(&item));
  }
  if (items.empty()) StartRoutine(BaseDestruct(&baseItem_));
  baseItem_.SetDissolve(0);
  baseItem_.routine = StartRoutine(Explode(&baseItem_));
  initiated_ = true;
}

// Has no end of its own; TwoPhaseDissolve stops it through item->routine. The position is drawn
// anew each time, so the small blasts follow a moving mesh.
engine::Routine FallApart::Explode(FallApartItem* item) {
  for (;;) {
    co_await engine::Wait::Seconds(engine::Random::Range(smallMinDelay, smallMaxDelay));
    CreateSmall(item->GetRandPosition(), item->mesh.Get());
  }
}

engine::Routine FallApart::SplitDelay(FallApartItem* item) {
  co_await engine::Wait::Seconds(engine::Random::Range(minDestructionDelay, maxDestructionDelay));
  const engine::Transform* centre = item->explosionPoint.Get();
  CreateBig(destructExplosion, centre ? centre->position() : transform()->position(), destructSize, item->mesh.Get());
  item->Split(impulsePowerFactor, explosionRadiusFactor, angularSpeed, rigidbody.Get());
  // Set even when Split found no part, so an incomplete piece cannot hold back the core. The last
  // piece to get here starts BaseDestruct.
  item->Exploded = true;
  if (PartsExploded()) StartRoutine(BaseDestruct(&baseItem_));
  co_await TwoPhaseDissolve(item);
  co_await engine::Wait::Seconds(3);
  if (engine::Transform* piece = item->part.Get()) piece->gameObject()->SetActive(false);
}

engine::Routine FallApart::BaseDestruct(FallApartItem* item) {
  // With baseDestructDelay 2 the core waits between 0 and 2 seconds. Its dissolve and the 3
  // seconds after it are as long as a piece's, so the last piece has time to finish.
  co_await engine::Wait::Seconds(engine::Random::Value() * baseDestructDelay);
  coreStartedAt_ = engine::Time::time();
  co_await TwoPhaseDissolve(item);
  co_await engine::Wait::Seconds(3);
  if (destroyAtTheEnd) {
    // Split left the pieces at the top level; they are brought back under this object before it is
    // destroyed, so they are not left behind. When the copy is only switched off, the next
    // OnEnable gathers them.
    ResetItems();
    engine::Destroy(gameObject());
  } else {
    gameObject()->SetActive(false);
  }
}

// Raises the slice value to 0.5 before the big explosion and on towards 1 after it. With
// destructTime 4 and explosionTimeFactor 0.25 the first half takes 1 second and the second 3. A
// phase of zero length skips its loop, so nothing is divided by zero.
engine::Routine FallApart::TwoPhaseDissolve(FallApartItem* item) {
  const float d1 = destructTime * explosionTimeFactor;
  float start = engine::Time::time();
  while (engine::Time::time() < start + d1) {
    item->SetDissolve((engine::Time::time() - start) * 0.5f / d1);
    co_await engine::Wait::NextFixed();
  }
  const engine::Transform* where = item->collider.Get();
  CreateBig(bigExplosion, where ? where->position() : transform()->position(), bigExpSize, item->mesh.Get());
  // The small blasts end with the big one; the second half of the dissolve runs without them.
  StopRoutine(item->routine);
  const float d2 = destructTime - d1;
  start = engine::Time::time();
  while (engine::Time::time() < start + d2) {
    item->SetDissolve((engine::Time::time() - start) * 0.5f / d2 + 0.5f);
    co_await engine::Wait::NextFixed();
  }
}

// [SECTION] The activator

void SplitShipActivator::Awake() {
  // References already assigned are kept; only empty ones are looked up on this object.
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (!spaceShip) spaceShip = GetComponent<SpaceShip>();
  if (SfxManager* registry = SfxManager::GetInstance()) pooler_ = registry->GetPool(fallApartPrefab.Get(), 0, false);
}

void SplitShipActivator::OnDisable() {
  if (isApplicationQuitting_ || engine::World::isQuitting() || !pooler_) return;
  SpaceShip* ship = spaceShip.Get();
  // A ship whose scale() is still above 0 is switched off without a break-up copy.
  if (!ship || ship->scale() > 0) return;
  engine::GameObject* copy = pooler_->GetPooledObject();
  // Replaced on each use, and null when the pool gives nothing or the copy has no FallApart.
  fallApart = copy ? copy->GetComponent<FallApart>() : nullptr;
  if (FallApart* breaking = fallApart.Get()) breaking->Activate(*transform(), rb.Get(), ship);
}

}  // namespace spacetd

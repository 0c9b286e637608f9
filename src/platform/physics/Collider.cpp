// Colliders and their place in the collision world.
#include "platform/physics/Collider.h"

#include "platform/engine/StructureVersion.h"

#include <algorithm>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRegistry.h"

namespace engine {

namespace {
// Turns colliders into entries of the collision world and keeps those entries current. OnEnable
// adds an entry and stores its id in id_, the setters update it through Refresh and the physics
// step through Sync, and OnDisable removes it and clears id_. Each entry carries the collider's
// packed ObjectId, index in the high 32 bits and generation in the low ones, which FromUserData
// unpacks to get from a contact or ray hit back to the object.
uint64_t Pack(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
}  // namespace

Collider* Collider::FromUserData(uint64_t userData) {
  ObjectId id{static_cast<uint32_t>(userData >> 32), static_cast<uint32_t>(userData & 0xffffffffu)};
  return dynamic_cast<Collider*>(ObjectRegistry::Resolve(id));
}

Rigidbody* Collider::attachedRigidbody() const {
  uint64_t now = StructureVersion::Current();
  // The parent search runs again only after the structure version has changed. Finding no body is
  // cached too, with group 0.
  if (body_.version != now) {
    body_.body = gameObject()->GetComponentInParent<Rigidbody>(true);
    body_.group = body_.body ? Pack(body_.body->GetId()) : 0;
    body_.version = now;
  }
  return body_.body;
}

void Collider::SetTrigger(bool value) {
  isTrigger_ = value;
  Refresh();
}

void Collider::SetCenter(const Vector3& value) {
  center_ = value;
  Refresh();
}

ColliderDesc Collider::MakeDesc() const {
  ColliderDesc desc;
  Describe(desc);
  desc.center = center_;
  desc.isTrigger = isTrigger_;
  desc.layer = gameObject()->layer();
  desc.userData = Pack(GetId());
  Rigidbody* body = attachedRigidbody();
  desc.group = body ? Pack(body->GetId()) : 0;
  return desc;
}

void Collider::Refresh() {
  // Setters on a collider outside the world just store their value; OnEnable later builds a full
  // description from the fields.
  if (!id_.IsValid()) return;
  ColliderDesc desc = MakeDesc();
  syncedLayer_ = desc.layer;
  syncedGroup_ = desc.group;
  Physics::World().Update(id_, desc);
}

void Collider::Sync() {
  if (!id_.IsValid()) return;
  const Transform& t = *transform();
  PhysicsWorld& world = Physics::World();
  int layer = gameObject()->layer();
  // Called for its side effect: it brings body_.group up to date for the comparison below.
  attachedRigidbody();
  if (layer != syncedLayer_ || body_.group != syncedGroup_) Refresh();
  world.SetPose(id_, t.position(), t.rotation(), t.lossyScale());
}

void Collider::PrefetchSync(PhysicsWorld& world, PhysicsWorld::EPrefetch what) const {
  if (!id_.IsValid()) return;
  if (what == PhysicsWorld::kPrefetchRecords) {
    // The object's layer sits just before its transform; the pose follows.
    const Transform& t = gameObject()->transform();
    __builtin_prefetch(reinterpret_cast<const char*>(&t) - 32);
    __builtin_prefetch(&t.localPosition());
    __builtin_prefetch(&t.localScale());
  }
  world.PrefetchPose(id_, what);
}

void Collider::OnEnable() {
  Physics::Install();
  ColliderDesc desc = MakeDesc();
  // Recording what is about to be sent keeps the first Sync from sending an unchanged description
  // again.
  syncedLayer_ = desc.layer;
  syncedGroup_ = desc.group;
  const Transform& t = *transform();
  id_ = Physics::World().Add(desc, t.position(), t.rotation(), t.lossyScale());
  PhysicsRegistry::Add(this);
}

void Collider::OnDisable() {
  PhysicsRegistry::Remove(this);
  Physics::World().Remove(id_);
  id_ = {};
}

Bounds Collider::bounds() const {
  if (id_.IsValid()) return Physics::World().GetBounds(id_);
  return Bounds{transform()->position(), Vector3(0, 0, 0)};
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& point) const {
  Bounds b = bounds();
  return glm::clamp(point, b.center - b.extents, b.center + b.extents);
}

void SphereCollider::Describe(ColliderDesc& desc) const {
  desc.shape = EShape::Sphere;
  desc.radius = radius_;
}

void BoxCollider::Describe(ColliderDesc& desc) const {
  desc.shape = EShape::Box;
  desc.size = size_;
}

void CapsuleCollider::Describe(ColliderDesc& desc) const {
  desc.shape = EShape::Capsule;
  desc.radius = radius_;
  desc.height = height_;
  // The clamp applies to the description alone: an axis set to 5 reaches the world as 2, while
  // direction() still returns 5.
  desc.direction = std::clamp(direction_, 0, 2);
}

}  // namespace engine

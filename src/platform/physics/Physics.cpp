// Physics queries and the fixed-step pass.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <iterator>

#include "platform/engine/Prefetch.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsRegistry.h"

namespace engine {

// Keeps the lists of enabled colliders and bodies, answers scene queries and runs the fixed step.
// Ray and overlap queries go to one shared PhysicsWorld, and the user data in its answers is
// turned back into Collider pointers. Step integrates the bodies, copies transforms into the world
// through SyncTransforms, computes contacts and dispatches each event, which pushes solid bodies
// apart before the components on both sides are called. The order matters, as contacts are
// computed from the poses synced just before.
Vector3 Physics::gravity{0, 0, 0};

// [SECTION] Registry

namespace {
std::vector<Collider*>& ColliderList() {
  static std::vector<Collider*> list;
  return list;
}
std::vector<Rigidbody*>& BodyList() {
  static std::vector<Rigidbody*> list;
  return list;
}
// Things enabled last (shots) leave first, so the search starts at the end.
template <class T>
void Erase(std::vector<T*>& list, T* item) {
  auto it = std::find(list.rbegin(), list.rend(), item);
  // A reverse iterator's base() is one element past the one it refers to, hence the extra step. In
  // {A, B, C} with item B, it.base() is C and next(it).base() is B. The remaining order is kept,
  // and an item not in the list changes nothing.
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void PhysicsRegistry::Add(Collider* collider) { ColliderList().push_back(collider); }
void PhysicsRegistry::Remove(Collider* collider) { Erase(ColliderList(), collider); }
void PhysicsRegistry::Add(Rigidbody* body) { BodyList().push_back(body); }
void PhysicsRegistry::Remove(Rigidbody* body) { Erase(BodyList(), body); }
const std::vector<Collider*>& PhysicsRegistry::Colliders() { return ColliderList(); }
const std::vector<Rigidbody*>& PhysicsRegistry::Bodies() { return BodyList(); }

PhysicsWorld& Physics::World() {
  static PhysicsWorld world;
  return world;
}

void Physics::Install() {
  static bool installed = false;
  // Each collider's OnEnable comes through here; without the flag Step would be hooked again each
  // time and run repeatedly in one fixed step.
  if (installed) return;
  installed = true;
  engine::World::AddHook(EPhase::FixedStep, 10, [] { Step(Time::fixedDeltaTime()); });
}

// [SECTION] Queries

namespace {
ETriggerQuery ToWorld(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Ignore ? ETriggerQuery::Ignore : ETriggerQuery::Collide;
}
RaycastResult ToResult(const RaycastHit& hit) {
  RaycastResult result;
  if (!hit.collider.IsValid()) return result;
  result.collider = Collider::FromUserData(hit.userData);
  result.point = hit.point;
  result.normal = hit.normal;
  result.distance = hit.distance;
  return result;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastResult& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  RaycastHit raw;
  if (!World().Raycast(origin, direction, maxDistance, layerMask, raw, ToWorld(triggers))) return false;
  hit = ToResult(raw);
  // A hit whose user data no longer resolves to a collider counts as a miss, but hit has been
  // overwritten by then. When the world itself finds nothing, the return above leaves hit
  // untouched.
  return hit.collider != nullptr;
}

std::vector<RaycastResult> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                               uint32_t layerMask, QueryTriggerInteraction triggers) {
  static std::vector<RaycastHit> raw;
  World().RaycastAll(origin, direction, maxDistance, layerMask, raw, ToWorld(triggers));
  std::vector<RaycastResult> out;
  out.reserve(raw.size());
  for (const RaycastHit& h : raw)
    if (RaycastResult r = ToResult(h); r.collider) out.push_back(r);
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  static std::vector<ColliderId> ids;
  World().OverlapSphere(center, radius, layerMask, ids, ToWorld(triggers));
  std::vector<Collider*> out;
  out.reserve(ids.size());
  for (ColliderId id : ids)
    if (const ColliderDesc* desc = World().GetDesc(id))
      if (Collider* c = Collider::FromUserData(desc->userData)) out.push_back(c);
  return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  return World().CheckSphere(center, radius, layerMask, ToWorld(triggers));
}

// Queries carry no trigger setting, so triggers are included. A miss leaves an entry with a null
// collider instead of being dropped, which keeps results[i] matched to queries[i].
void Physics::RaycastBatch(const std::vector<RaycastQuery>& queries, std::vector<RaycastResult>& results) {
  static std::vector<RaycastCommand> commands;
  static std::vector<RaycastHit> hits;
  commands.resize(queries.size());
  hits.resize(queries.size());
  for (size_t i = 0; i < queries.size(); ++i)
    commands[i] = {queries[i].origin, queries[i].direction, queries[i].maxDistance, queries[i].layerMask,
                   ETriggerQuery::Collide};
  World().RaycastBatch(commands.data(), static_cast<int>(commands.size()), hits.data());
  results.resize(queries.size());
  for (size_t i = 0; i < queries.size(); ++i) results[i] = ToResult(hits[i]);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  World().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) { return !World().GetLayerCollision(layerA, layerB); }

// [SECTION] The step

void Physics::SyncTransforms() {
  // Each sync reads several records of its collider, spread over memory; loading them some
  // colliders ahead lets those loads overlap.
  constexpr size_t kRecordsAhead = 8;
  constexpr size_t kBulletAhead = 4;
  const std::vector<Collider*>& list = ColliderList();
  PhysicsWorld& world = World();
  for (size_t i = 0; i < list.size(); ++i) {
    // The loads are staggered because each stage reads through the one before. While collider 0
    // syncs, collider 16 has its own memory requested, collider 8 the records reached through its
    // pointers, and collider 4 its kPrefetchBullet data.
    if (i + 2 * kRecordsAhead < list.size()) {
      const char* collider = reinterpret_cast<const char*>(list[i + 2 * kRecordsAhead]);
      __builtin_prefetch(collider);
      __builtin_prefetch(collider + 64);
    }
    if (i + kRecordsAhead < list.size()) list[i + kRecordsAhead]->PrefetchSync(world, PhysicsWorld::kPrefetchRecords);
    if (i + kBulletAhead < list.size()) list[i + kBulletAhead]->PrefetchSync(world, PhysicsWorld::kPrefetchBullet);
    list[i]->Sync();
  }
}

namespace {

bool IsDynamic(const Rigidbody* body) { return body && !body->isKinematic; }

// Solid contacts with a moving body push the bodies apart and stop them moving into each other.
void Resolve(Collider& a, Collider& b, const ContactEvent& e) {
  Rigidbody* ra = a.attachedRigidbody();
  Rigidbody* rb = b.attachedRigidbody();
  // A body with detectCollisions off is treated like a kinematic one: it is not moved and its
  // velocity counts as zero.
  bool da = IsDynamic(ra) && ra->detectCollisions;
  bool db = IsDynamic(rb) && rb->detectCollisions;
  // Past this point at least one weight is above zero, so the divisions by wa + wb are well
  // defined.
  if ((!da && !db) || e.depth <= 0) return;
  // The weight is the inverse mass, and 0 makes a side immovable. The floor on mass prevents a
  // division by zero.
  float wa = da ? 1.0f / std::max(ra->mass, 1e-6f) : 0.0f;
  float wb = db ? 1.0f / std::max(rb->mass, 1e-6f) : 0.0f;
  // The lighter body moves further. With masses 1 and 3, wa is 1, wb is 1/3 and share is 0.75, so
  // a depth of 0.4 moves a by 0.3 and b by 0.1.
  float share = wa / (wa + wb);
  if (da) ra->transform()->SetPosition(ra->position() + e.normal * (e.depth * share));
  if (db) rb->transform()->SetPosition(rb->position() - e.normal * (e.depth * (1 - share)));
  Vector3 va = da ? ra->velocity : Vector3(0, 0, 0);
  Vector3 vb = db ? rb->velocity : Vector3(0, 0, 0);
  float closing = glm::dot(va - vb, e.normal);
  // The normal points from b towards a, so a negative value means the two are approaching. Bodies
  // already separating keep their velocities.
  if (closing >= 0) return;
  // This impulse brings the closing speed to exactly zero, with no bounce. For masses 1 and 3
  // closing at -4 it is 4 / (4/3) = 3: a gains 3 along the normal and b loses 1, which cancels the
  // 4.
  float impulse = -closing / (wa + wb);
  if (da) ra->velocity += e.normal * (impulse * wa);
  if (db) rb->velocity -= e.normal * (impulse * wb);
}

// Contact and trigger messages go to the collider's object and, when the body sits higher up,
// to the body's object too; only active receivers hear them.
template <class Call>
void Tell(Collider& self, Call call) {
  GameObject* first = self.gameObject();
  Rigidbody* body = self.attachedRigidbody();
  // Stays null when the body sits on the collider's own object, so that object is not told twice.
  GameObject* second = body && body->gameObject() != first ? body->gameObject() : nullptr;
  for (GameObject* go : {first, second}) {
    if (!go || !go->activeInHierarchy()) continue;
    // The pointers are gathered before any call, so a callback that adds a component cannot
    // disturb the iteration over components().
    std::vector<Component*> receivers;
    for (auto& c : go->components()) receivers.push_back(c.get());
    for (Component* c : receivers)
      if (c->isActiveAndEnabled()) call(*c);
  }
}

Collision MakeCollision(Collider& other, Collider& self, const ContactEvent& e, float normalSign) {
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = other.attachedRigidbody();
  collision.gameObject = other.gameObject();
  collision.transform = other.transform();
  Rigidbody* mine = self.attachedRigidbody();
  Vector3 vSelf = mine ? mine->velocity : Vector3(0, 0, 0);
  Vector3 vOther = collision.rigidbody ? collision.rigidbody->velocity : Vector3(0, 0, 0);
  // For Enter and Stay the velocities are read after Resolve has run, so this is the relative
  // velocity left after the push, not the one at impact.
  collision.relativeVelocity = vOther - vSelf;
  // Separation is the negated depth: an overlap of 0.1 is reported as -0.1.
  collision.contact = {e.point, e.normal * normalSign, -e.depth};
  return collision;
}

void Dispatch(const ContactEvent& e) {
  Collider* a = Collider::FromUserData(e.userDataA);
  Collider* b = Collider::FromUserData(e.userDataB);
  if (!a || !b) return;
  Rigidbody* ra = a->attachedRigidbody();
  Rigidbody* rb = b->attachedRigidbody();
  if (e.trigger) {
    // Trigger messages need a body on at least one side.
    if (!ra && !rb) return;
    auto send = [&](Collider& self, Collider& other) {
      Tell(self, [&](Component& c) {
        switch (e.phase) {
          case EContactPhase::Enter: c.OnTriggerEnter(other); break;
          case EContactPhase::Stay: c.OnTriggerStay(other); break;
          case EContactPhase::Exit: c.OnTriggerExit(other); break;
        }
      });
    };
    send(*a, *b);
    send(*b, *a);
    return;
  }
  // Collision messages need a moving (non-kinematic) body on at least one side.
  if (!IsDynamic(ra) && !IsDynamic(rb)) return;
  // Resolving comes before the messages, so callbacks see the corrected positions and velocities.
  if (e.phase != EContactPhase::Exit) Resolve(*a, *b, e);
  auto send = [&](Collider& self, Collider& other, float sign) {
    Collision collision = MakeCollision(other, self, e, sign);
    Tell(self, [&](Component& c) {
      switch (e.phase) {
        case EContactPhase::Enter: c.OnCollisionEnter(collision); break;
        case EContactPhase::Stay: c.OnCollisionStay(collision); break;
        case EContactPhase::Exit: c.OnCollisionExit(collision); break;
      }
    });
  };
  send(*a, *b, 1);
  // The event's normal already points towards a; flipping it for b keeps the rule that each
  // receiver sees a normal pointing at itself.
  send(*b, *a, -1);
}

}  // namespace

void Physics::Step(float dt) {
  // Bodies move, then the colliders take their transforms' poses (the moves made since the last
  // step included: nothing between here and the contacts reads the collision world, so one pass
  // after the bodies moved is enough) before contacts are looked for.
  static std::vector<Rigidbody*> bodies;
  // The loop walks a copy, so a change to the registry while bodies integrate does not affect it.
  // Being static, the copy reuses its storage from step to step.
  bodies = BodyList();
  // As in SyncTransforms, each body's records are loaded a few bodies ahead.
  constexpr size_t kBodyAhead = 8;
  constexpr size_t kPoseAhead = 4;
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (i + kBodyAhead < bodies.size()) {
      const char* ahead = reinterpret_cast<const char*>(bodies[i + kBodyAhead]);
      PrefetchLines<true>(ahead, sizeof(Rigidbody));
    }
    if (i + kPoseAhead < bodies.size()) {
      const Transform& t = bodies[i + kPoseAhead]->gameObject()->transform();
      __builtin_prefetch(&t.localPosition(), 1);
      __builtin_prefetch(&t.localScale(), 1);
    }
    Rigidbody* body = bodies[i];
    if (body->isActiveAndEnabled()) body->Integrate(dt, gravity);
  }
  SyncTransforms();
  static std::vector<ContactEvent> events;
  World().ComputeContacts(events);
  std::vector<ContactEvent> snapshot = events;  // callbacks may add or remove colliders
  for (const ContactEvent& e : snapshot) Dispatch(e);
}

}  // namespace engine

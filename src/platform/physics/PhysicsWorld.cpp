// PhysicsWorld: the collider table over a Bullet collision world. Bullet keeps the
// broadphase tree and runs the contact narrow phase. The queries walk a packed box tree of
// our own over the tight boxes and test our three shapes exactly, which is both faster and
// more precise than Bullet's generic convex casts.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Prefetch.h"
#include "platform/physics/PhysicsQueryTree.h"
#include "platform/physics/PhysicsShape.h"

namespace engine {
namespace {

constexpr uint32_t kNoSlot = PhysicsQueryTree::kNoSlot;
// Broadphase boxes are fattened by this much, so a collider moving a little each step
// leaves the tree alone until it has left its box.
constexpr float kFatMargin = 0.25f;
// A collider that has left its box gets a new one stretched ahead along its recent motion, far
// enough for this many more steps at that speed (up to kMaxStretch), so that steady flyers
// leave the broadphase tree alone most steps rather than being reinserted every step.
constexpr float kPredictedSteps = 4.0f;
constexpr float kMaxStretch = 4.0f;
// Pairs whose tight boxes come this close reach the narrow phase, so that pairs which
// exactly touch are never lost to rounding.
constexpr float kContactMargin = 0.02f;
// Bullet's shapes misbehave at zero size. Only Bullet's copy is padded; queries stay exact.
constexpr float kMinBulletSize = 1e-4f;
// Stands in for 1/0 on axes the ray does not move along: finite, so that 0 times it is 0.
constexpr float kLargeInverse = 1e18f;
constexpr float kMinDirectionSquared = 1e-24f;
// Query tree boxes are this much larger than the shapes, so that rounding in a box, or a ray
// running exactly along a box's face, never culls a shape the exact test would hit.
constexpr float kTreeMargin = 1e-3f;
// Colliders changed since the query tree was built are tested one by one, up to this many.
// Beyond it the tree is refitted at the next query when the tree already holds most of them
// (they only moved), and rebuilt when more than this many are new to it.
constexpr size_t kMaxPending = 16;
// A refitted tree keeps its shape while its leaves move apart; it is rebuilt once refitting
// has made it this much costlier to walk than it was when built.
constexpr float kMaxRefitGrowth = 1.2f;

constexpr size_t kShapeBytes = std::max({sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape),
                                         sizeof(btCapsuleShapeX), sizeof(btCapsuleShapeZ)});

btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

// Bullet's side of one collider. Bullet keeps pointers to the object and its shape, so the
// block never moves: it is allocated once per slot and reused by every collider that slot holds.
struct BulletBody {
  btCollisionObject object;
  alignas(16) unsigned char shapeBytes[kShapeBytes];
  btCollisionShape* shape = nullptr;
  // What the shape was built from, so that a new pose at the same scale rebuilds nothing.
  EShape builtShape = EShape::Sphere;
  int builtDirection = 0;
  Vector3 builtSize{-1.0f};

  BulletBody() = default;
  BulletBody(const BulletBody&) = delete;
  BulletBody& operator=(const BulletBody&) = delete;
  ~BulletBody() { DestroyShape(); }

  void DestroyShape() {
    if (!shape) return;
    shape->~btCollisionShape();
    shape = nullptr;
  }

  void Build(const PhysicsShape& placed) {
    const Vector3 size =
        placed.shape == EShape::Box ? placed.halfExtents : Vector3(placed.radius, placed.halfSegment, 0.0f);
    if (shape && builtShape == placed.shape && builtDirection == placed.capsuleAxis && builtSize == size) return;
    DestroyShape();
    const float radius = std::max(placed.radius, kMinBulletSize);
    const float cylinder = 2.0f * placed.halfSegment;
    switch (placed.shape) {
      case EShape::Sphere:
        shape = new (shapeBytes) btSphereShape(radius);
        break;
      case EShape::Box: {
        // Bullet rounds a box's edges by its margin, which would make contacts on edges and
        // corners shallower than the queries see them. Box pairs have exact algorithms, and a
        // capsule brings its own margin to the convex solver, so boxes go without.
        btBoxShape* box = new (shapeBytes) btBoxShape(ToBullet(glm::max(placed.halfExtents, Vector3(kMinBulletSize))));
        box->setMargin(0.0f);
        shape = box;
        break;
      }
      case EShape::Capsule:
        if (placed.capsuleAxis == 0) {
          shape = new (shapeBytes) btCapsuleShapeX(radius, cylinder);
        } else if (placed.capsuleAxis == 2) {
          shape = new (shapeBytes) btCapsuleShapeZ(radius, cylinder);
        } else {
          shape = new (shapeBytes) btCapsuleShape(radius, cylinder);
        }
        break;
    }
    builtShape = placed.shape;
    builtDirection = placed.capsuleAxis;
    builtSize = size;
    object.setCollisionShape(shape);
  }
};

// What setting a pose reads comes first, so that the three lines of a slot are read in order.
struct alignas(64) Slot {
  uint32_t generation = 1;
  bool alive = false;
  bool enabled = false;
  Vector3 position{0.0f};
  Quaternion rotation = Quat::Identity;
  Vector3 scale{1.0f};
  // The broadphase box last given to Bullet (a copy of its proxy's), where the collider's box
  // was centred then, and in which contact pass.
  Vector3 fatMin{0.0f};
  Vector3 fatMax{0.0f};
  Vector3 fatCenter{0.0f};
  uint32_t fatPass = 0;
  btBroadphaseProxy* proxy = nullptr;  // while in Bullet's world
  std::unique_ptr<BulletBody> body;
  ColliderDesc desc;
};

// What the queries and the pair filter read, kept apart from the rest of the slot so that
// the hot loops touch as little memory as they can: two whole lines.
struct alignas(64) QueryData {
  PhysicsShape shape;
  Bounds bounds;  // tight
  uint32_t layerBit = 0;
  int layer = 0;
  bool trigger = false;
  bool active = false;  // alive and enabled
  uint64_t userData = 0;
  uint64_t group = 0;
};

// Per slot, how the query tree knows it.
enum : uint8_t {
  kInTree = 1,   // the tree's leaf for this slot is current
  kPending = 2,  // listed for one-by-one testing
  kLeaf = 4,     // the tree has a leaf for this collider (current or not): a refit makes it current
};

struct PreparedRay {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f};
  Vector3 inverse{0.0f};
  float maxDistance = 0.0f;
};

bool PrepareRay(const Vector3& origin, const Vector3& direction, float maxDistance, PreparedRay& ray) {
  const float lengthSquared = Vec3::Dot(direction, direction);
  if (!(lengthSquared > kMinDirectionSquared) || !(maxDistance >= 0.0f)) return false;
  ray.origin = origin;
  ray.direction = direction / std::sqrt(lengthSquared);
  for (int i = 0; i < 3; ++i) {
    ray.inverse[i] = ray.direction[i] != 0.0f ? 1.0f / ray.direction[i] : kLargeInverse;
  }
  ray.maxDistance = maxDistance;
  return true;
}

inline bool RayMeetsBox(const PreparedRay& ray, const Vector3& lo, const Vector3& hi, float limit) {
  float enter = 0.0f;
  float exit = limit;
  for (int i = 0; i < 3; ++i) {
    const float a = (lo[i] - ray.origin[i]) * ray.inverse[i];
    const float b = (hi[i] - ray.origin[i]) * ray.inverse[i];
    enter = std::max(enter, std::min(a, b));
    exit = std::min(exit, std::max(a, b));
  }
  return enter <= exit;
}

// Our broadphase never filters by Bullet's group and mask words (the pair filter below reads
// our own data), so a proxy's mask word carries its slot index: the pair filter and the
// narrow phase's pair walk read it without a pointer chase to the collision object.
uint32_t SlotOf(const btBroadphaseProxy* proxy) { return static_cast<uint32_t>(proxy->m_collisionFilterMask); }

bool BoundsNear(const Bounds& a, const Bounds& b) {
  const Vector3 gap = glm::abs(a.center - b.center) - a.extents - b.extents;
  return gap.x <= kContactMargin && gap.y <= kContactMargin && gap.z <= kContactMargin;
}

bool BoxContains(const Vector3& boxMin, const Vector3& boxMax, const Bounds& bounds) {
  const Vector3 min = bounds.center - bounds.extents;
  const Vector3 max = bounds.center + bounds.extents;
  for (int i = 0; i < 3; ++i) {
    if (min[i] < boxMin[i] || max[i] > boxMax[i]) return false;
  }
  return true;
}

// Same placed shape apart from its pose: the Bullet shape built for one serves the other.
bool SameSize(const PhysicsShape& a, const PhysicsShape& b) {
  return a.shape == b.shape && a.capsuleAxis == b.capsuleAxis && a.halfExtents == b.halfExtents &&
         a.radius == b.radius && a.halfSegment == b.halfSegment;
}

// One touching pair in one step, a < b by index.
struct PairRecord {
  uint32_t indexA = 0;
  uint32_t indexB = 0;
  uint32_t generationA = 0;
  uint32_t generationB = 0;
  bool trigger = false;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float depth = 0.0f;
  uint64_t userDataA = 0;
  uint64_t userDataB = 0;

  auto Key() const { return std::tie(indexA, indexB, generationA, generationB); }
};

ContactEvent MakeEvent(EContactPhase phase, const PairRecord& pair) {
  ContactEvent event;
  event.phase = phase;
  event.a = {pair.indexA, pair.generationA};
  event.b = {pair.indexB, pair.generationB};
  event.userDataA = pair.userDataA;
  event.userDataB = pair.userDataB;
  event.trigger = pair.trigger;
  event.point = pair.point;
  event.normal = pair.normal;
  event.depth = pair.depth;
  return event;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }

}  // namespace

// [SECTION] Implementation state

struct PhysicsWorld::Impl {
  // Keeps pairs the layer matrix, the groups or the two-trigger rule exclude out of the
  // broadphase's pair list.
  struct PairFilter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      return impl->ShouldPair(SlotOf(a), SlotOf(b));
    }
  };

  // The broadphase lists pairs by fat boxes and drops them lazily, and rules may have
  // changed since a pair was listed, so the narrow phase runs only for pairs whose tight
  // boxes meet and whose rules still allow them.
  struct Dispatcher : btCollisionDispatcher {
    const Impl* impl = nullptr;
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      return impl->PairNear(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex()));
    }

    // The narrow phase's walk over the listed pairs. Most of them are apart, and are dropped
    // here by the proxies' slots without reading the collision objects; the records of the
    // pairs a few places on are loaded meanwhile.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
      const Impl& w = *static_cast<Dispatcher&>(dispatcher).impl;
      if (&pair >= w.pairsBegin && &pair < w.pairsEnd) {
        if (const btBroadphasePair* ahead = &pair + 8; ahead < w.pairsEnd) {
          __builtin_prefetch(ahead->m_pProxy0);
          __builtin_prefetch(ahead->m_pProxy1);
        }
        if (const btBroadphasePair* ahead = &pair + 4; ahead < w.pairsEnd) {
          __builtin_prefetch(&w.query[SlotOf(ahead->m_pProxy0)].bounds);
          __builtin_prefetch(&w.query[SlotOf(ahead->m_pProxy1)].bounds);
        }
      }
      if (!w.PairNear(SlotOf(pair.m_pProxy0), SlotOf(pair.m_pProxy1))) return;
      defaultNearCallback(pair, dispatcher, info);
    }
  };

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  PairFilter filter;

  std::vector<Slot> slots;
  std::vector<QueryData> query;
  std::vector<uint32_t> freeSlots;  // reused last-freed first
  uint32_t layerMatrix[kLayerCount];

  std::vector<PairRecord> previousPairs;
  std::vector<PairRecord> currentPairs;
  uint32_t contactPass = 0;  // counts ComputeContacts calls
  // The broadphase's pair list while the narrow phase walks it.
  const btBroadphasePair* pairsBegin = nullptr;
  const btBroadphasePair* pairsEnd = nullptr;

  // The query tree: built over the tight boxes and packed four-wide, lazily, and refitted
  // while only poses change. Bullet's own nodes are scattered over the heap and fattened for
  // motion, which makes walking them several times slower.
  mutable PhysicsQueryTree tree;
  mutable std::vector<uint8_t> treeFlags;  // by slot
  mutable std::vector<uint32_t> pendingSlots;
  mutable bool treeStale = true;
  mutable bool treeMoved = false;  // too many leaves moved: refit at the next query
  mutable float builtCost = 0.0f;
  mutable std::vector<PhysicsQueryTree::BinaryNode> binary;
  mutable std::vector<uint32_t> binaryRoots;
  struct BuildItem {
    Vector3 center;
    uint32_t slot;
  };
  mutable std::vector<BuildItem> buildItems;

  Impl() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get());
    dispatcher->impl = this;
    dispatcher->setNearCallback(&Dispatcher::NearCallback);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Pairs are wanted only in the contact pass: finding them there in one tree-against-tree
    // walk is far cheaper than a search per moved collider as each pose is set.
    broadphase->m_deferedcollide = true;
    filter.impl = this;
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), config.get());
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
  }

  ~Impl() {
    for (Slot& slot : slots) {
      if (slot.body && InWorld(slot)) world->removeCollisionObject(&slot.body->object);
    }
    world.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // [SECTION] Slots

  static bool InWorld(const Slot& slot) { return slot.proxy != nullptr; }

  Slot* Resolve(ColliderId id) {
    if (id.index >= slots.size()) return nullptr;
    Slot& slot = slots[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
  }
  const Slot* Resolve(ColliderId id) const { return const_cast<Impl*>(this)->Resolve(id); }

  static bool Validate(const ColliderDesc& desc, const char* caller) {
    if (!ValidLayer(desc.layer)) {
      Log::Error(std::string("PhysicsWorld::") + caller + ": layer " + std::to_string(desc.layer) +
                 " is outside 0..31; nothing changed");
      return false;
    }
    if (desc.shape == EShape::Capsule && (desc.direction < 0 || desc.direction > 2)) {
      Log::Error(std::string("PhysicsWorld::") + caller + ": capsule direction " + std::to_string(desc.direction) +
                 " is not 0, 1 or 2; nothing changed");
      return false;
    }
    return true;
  }

  bool PairNear(uint32_t indexA, uint32_t indexB) const {
    return BoundsNear(query[indexA].bounds, query[indexB].bounds) && ShouldPair(indexA, indexB);
  }

  bool ShouldPair(uint32_t indexA, uint32_t indexB) const {
    const QueryData& a = query[indexA];
    const QueryData& b = query[indexB];
    if (a.trigger && b.trigger) return false;
    if (a.group != 0 && a.group == b.group) return false;
    return (layerMatrix[a.layer] & b.layerBit) != 0;
  }

  void SyncRules(uint32_t index) {
    const ColliderDesc& desc = slots[index].desc;
    QueryData& data = query[index];
    data.layer = desc.layer;
    data.layerBit = 1u << desc.layer;
    data.trigger = desc.isTrigger;
    data.userData = desc.userData;
    data.group = desc.group;
  }

  // Places the shape from the slot's description and pose, for the queries and for Bullet.
  // poseOnly: only the pose changed since the last placing, so Bullet's shape needs building
  // only when the scale changed its size.
  void Place(uint32_t index, bool poseOnly = false) {
    Slot& slot = slots[index];
    PhysicsShape& shape = query[index].shape;
    const PhysicsShape placed = PhysicsShape::Place(slot.desc, slot.position, slot.rotation, slot.scale);
    const bool sameSize = poseOnly && SameSize(placed, shape);
    shape = placed;
    query[index].bounds = shape.GetBounds();
    if (!sameSize) slot.body->Build(shape);
    const Vector3* axes = shape.axes;
    const btMatrix3x3 basis(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y, axes[0].z, axes[1].z,
                            axes[2].z);
    slot.body->object.setWorldTransform(btTransform(basis, ToBullet(shape.center)));
  }

  void FatBox(uint32_t index, const Vector3& stretch, btVector3& min, btVector3& max) {
    const Bounds& bounds = query[index].bounds;
    const Vector3 extents = bounds.extents + Vector3(kFatMargin);
    Slot& slot = slots[index];
    slot.fatMin = bounds.center - extents + glm::min(stretch, Vector3(0.0f));
    slot.fatMax = bounds.center + extents + glm::max(stretch, Vector3(0.0f));
    slot.fatCenter = bounds.center;
    slot.fatPass = contactPass;
    min = ToBullet(slot.fatMin);
    max = ToBullet(slot.fatMax);
  }

  void MoveProxy(uint32_t index) {
    Slot& slot = slots[index];
    if (!InWorld(slot)) return;
    Touch(index);
    if (BoxContains(slot.fatMin, slot.fatMax, query[index].bounds)) return;
    const uint32_t passes = std::max(contactPass - slot.fatPass, 1u);
    const Vector3 motion = (query[index].bounds.center - slot.fatCenter) / static_cast<float>(passes);
    const Vector3 stretch = glm::clamp(motion * kPredictedSteps, Vector3(-kMaxStretch), Vector3(kMaxStretch));
    btVector3 min, max;
    FatBox(index, stretch, min, max);
    broadphase->setAabb(slot.proxy, min, max, dispatcher.get());
  }

  // Re-lists the collider's pairs after its rules changed: pairs the rules now allow are
  // found again, the others are dropped by the narrow phase's check.
  void RefreshPairs(uint32_t index) {
    Slot& slot = slots[index];
    if (!InWorld(slot)) return;
    btBroadphaseProxy* proxy = slot.proxy;
    proxy->m_collisionFilterGroup = static_cast<int>(query[index].layerBit);
    broadphase->setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher.get());
  }

  void AddToWorld(uint32_t index) {
    Slot& slot = slots[index];
    query[index].active = true;
    Touch(index);
    world->addCollisionObject(&slot.body->object, static_cast<int>(query[index].layerBit), static_cast<int>(index));
    slot.proxy = slot.body->object.getBroadphaseHandle();
    btVector3 min, max;
    FatBox(index, Vector3(0.0f), min, max);
    broadphase->setAabbForceUpdate(slot.proxy, min, max, dispatcher.get());
  }

  void RemoveFromWorld(uint32_t index) {
    Slot& slot = slots[index];
    query[index].active = false;
    treeFlags[index] &= ~(kInTree | kLeaf);
    if (InWorld(slot)) world->removeCollisionObject(&slot.body->object);
    slot.proxy = nullptr;
  }

  // [SECTION] Query tree

  // A collider that moved or arrived since the tree was fitted: its leaf (if any) is ignored
  // and it is tested on its own until the next refit or build.
  void Touch(uint32_t index) {
    uint8_t& flags = treeFlags[index];
    flags &= ~kInTree;
    if (treeStale || (flags & kPending)) return;
    if (treeMoved && (flags & kLeaf)) return;  // the coming refit brings its leaf up to date
    flags |= kPending;
    pendingSlots.push_back(index);
    if (pendingSlots.size() <= kMaxPending) return;
    size_t arrivals = 0;
    for (uint32_t pending : pendingSlots) arrivals += (treeFlags[pending] & kLeaf) == 0;
    if (arrivals > kMaxPending) {
      treeStale = true;
    } else {
      treeMoved = true;
    }
  }

  // Builds a binary tree over the active colliders' boxes, top down, halving each range at
  // the median of the centres along the axis where they spread most, in preorder; then packs
  // it. Built from our own tight boxes, it does not depend on the broadphase's fattened ones.
  void BuildTree() const {
    for (uint32_t index : pendingSlots) treeFlags[index] &= ~kPending;
    pendingSlots.clear();
    binary.clear();
    binaryRoots.clear();
    buildItems.clear();
    for (uint32_t index = 0; index < query.size(); ++index) {
      if (!query[index].active) continue;
      const Bounds& bounds = query[index].bounds;
      treeFlags[index] |= kInTree | kLeaf;
      buildItems.push_back({bounds.center, index});
    }
    if (!buildItems.empty()) {
      binaryRoots.push_back(0);
      BuildRange(0, buildItems.size());
    }
    tree.Build(binary, binaryRoots);
    treeStale = false;
    treeMoved = false;
    builtCost = tree.Cost();
  }

  // Appends the subtree over buildItems[begin, end) and returns its box.
  void BuildRange(size_t begin, size_t end) const {
    const uint32_t at = static_cast<uint32_t>(binary.size());
    binary.push_back({Vector3(0.0f), Vector3(0.0f), 0, kNoSlot});
    if (end - begin == 1) {
      const uint32_t slot = buildItems[begin].slot;
      const Bounds& bounds = query[slot].bounds;
      const Vector3 extents = bounds.extents + Vector3(kTreeMargin);
      binary[at] = {bounds.center - extents, bounds.center + extents, 0, slot};
      return;
    }
    Vector3 low = buildItems[begin].center;
    Vector3 high = low;
    for (size_t i = begin + 1; i < end; ++i) {
      low = glm::min(low, buildItems[i].center);
      high = glm::max(high, buildItems[i].center);
    }
    const Vector3 spread = high - low;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    const size_t middle = begin + (end - begin) / 2;
    std::nth_element(buildItems.begin() + static_cast<std::ptrdiff_t>(begin),
                     buildItems.begin() + static_cast<std::ptrdiff_t>(middle),
                     buildItems.begin() + static_cast<std::ptrdiff_t>(end),
                     [axis](const BuildItem& x, const BuildItem& y) {
                       return x.center[axis] != y.center[axis] ? x.center[axis] < y.center[axis] : x.slot < y.slot;
                     });
    BuildRange(begin, middle);
    binary[at].second = static_cast<uint32_t>(binary.size());
    BuildRange(middle, end);
    binary[at].min = glm::min(binary[at + 1].min, binary[binary[at].second].min);
    binary[at].max = glm::max(binary[at + 1].max, binary[binary[at].second].max);
  }

  // Moves the leaves' boxes to their colliders' boxes, keeping the tree's shape. Leaves of
  // colliders that left keep a box (the slot's present one) but are never visited; colliders
  // new to the tree stay on their own.
  void RefitTree() const {
    const float cost = tree.Refit([&](uint32_t slot, Vector3& min, Vector3& max) {
      uint8_t& flags = treeFlags[slot];
      if (flags & kLeaf) flags |= kInTree;
      const Bounds& bounds = query[slot].bounds;
      const Vector3 extents = bounds.extents + Vector3(kTreeMargin);
      min = bounds.center - extents;
      max = bounds.center + extents;
    });
    treeMoved = false;
    size_t kept = 0;
    for (uint32_t index : pendingSlots) {
      if (treeFlags[index] & kLeaf) {
        treeFlags[index] &= ~kPending;
      } else {
        pendingSlots[kept++] = index;
      }
    }
    pendingSlots.resize(kept);
    if (!(cost <= builtCost * kMaxRefitGrowth)) BuildTree();
  }

  void UpdateTree() const {
    if (treeStale) {
      BuildTree();
    } else if (treeMoved) {
      RefitTree();
    }
  }

  // Visits every active collider whose box the ray meets before limit; visit may shorten limit.
  template <class Visit>
  void WalkRay(const PreparedRay& ray, const float& limit, Visit&& visit) const {
    UpdateTree();
    tree.WalkRay(ray.origin, ray.inverse, limit, [&](uint32_t index) {
      if (treeFlags[index] & kInTree) visit(index);
    });
    for (uint32_t index : pendingSlots) {
      const QueryData& data = query[index];
      if (!data.active) continue;
      const Vector3 extents = data.bounds.extents + Vector3(kTreeMargin);
      if (RayMeetsBox(ray, data.bounds.center - extents, data.bounds.center + extents, limit)) visit(index);
    }
  }

  // Visits the active colliders whose boxes meet the sphere until visit returns true.
  template <class Visit>
  bool WalkSphere(const Vector3& center, float radius, Visit&& visit) const {
    UpdateTree();
    const bool stopped =
        tree.WalkSphere(center, radius, [&](uint32_t index) { return (treeFlags[index] & kInTree) && visit(index); });
    if (stopped) return true;
    for (uint32_t index : pendingSlots) {
      if (query[index].active && visit(index)) return true;
    }
    return false;
  }

  static bool Passes(const QueryData& data, uint32_t layerMask, ETriggerQuery triggers) {
    return (data.layerBit & layerMask) != 0 && !(data.trigger && triggers == ETriggerQuery::Ignore);
  }

  bool CastNearest(const PreparedRay& ray, uint32_t layerMask, ETriggerQuery triggers, RaycastHit& hit) const {
    float best = ray.maxDistance;
    uint32_t bestIndex = kNoSlot;
    Vector3 bestNormal(0.0f);
    WalkRay(ray, best, [&](uint32_t index) {
      const QueryData& data = query[index];
      if (!Passes(data, layerMask, triggers)) return;
      float distance = 0.0f;
      Vector3 normal;
      if (!data.shape.Raycast(ray.origin, ray.direction, best, distance, normal)) return;
      if (bestIndex != kNoSlot && distance == best && index > bestIndex) return;
      best = distance;
      bestIndex = index;
      bestNormal = normal;
    });
    if (bestIndex == kNoSlot) return false;
    hit.collider = {bestIndex, slots[bestIndex].generation};
    hit.userData = query[bestIndex].userData;
    hit.point = ray.origin + ray.direction * best;
    hit.normal = bestNormal;
    hit.distance = best;
    return true;
  }

  // [SECTION] Contacts

  // Reads this step's contacts from the manifolds and empties them for the next step, so that
  // each step's contacts depend on that step's poses alone (pair algorithms keep their
  // manifolds from step to step, and manifolds the next step does not touch stay empty).
  void CollectTouchingPairs() {
    currentPairs.clear();
    const int manifolds = dispatcher->getNumManifolds();
    btPersistentManifold** list = manifolds > 0 ? dispatcher->getInternalManifoldPointer() : nullptr;
    constexpr int kAhead = 4;
    for (int m = 0; m < manifolds; ++m) {
      if (m + kAhead < manifolds) {
        // The point count and the bodies sit at the end of a manifold.
        const char* ahead = reinterpret_cast<const char*>(list[m + kAhead]);
        __builtin_prefetch(ahead + sizeof(btPersistentManifold) - 48);
        __builtin_prefetch(ahead + sizeof(btPersistentManifold) - 8);
      }
      btPersistentManifold* manifold = list[m];
      const int points = manifold->getNumContacts();
      if (points == 0) continue;
      int deepest = 0;
      for (int p = 1; p < points; ++p) {
        if (manifold->getContactPoint(p).getDistance() < manifold->getContactPoint(deepest).getDistance()) deepest = p;
      }
      const btManifoldPoint& contact = manifold->getContactPoint(deepest);
      if (contact.getDistance() > 0.0f) {
        manifold->clearManifold();
        continue;
      }

      PairRecord pair;
      pair.indexA = static_cast<uint32_t>(manifold->getBody0()->getUserIndex());
      pair.indexB = static_cast<uint32_t>(manifold->getBody1()->getUserIndex());
      // Bullet's normal lies on body 1 and points towards body 0.
      pair.normal = FromBullet(contact.m_normalWorldOnB);
      if (pair.indexA > pair.indexB) {
        std::swap(pair.indexA, pair.indexB);
        pair.normal = -pair.normal;
      }
      pair.point = (FromBullet(contact.getPositionWorldOnA()) + FromBullet(contact.getPositionWorldOnB())) * 0.5f;
      pair.depth = -contact.getDistance();
      const QueryData& a = query[pair.indexA];
      const QueryData& b = query[pair.indexB];
      pair.generationA = slots[pair.indexA].generation;
      pair.generationB = slots[pair.indexB].generation;
      pair.trigger = a.trigger || b.trigger;
      pair.userDataA = a.userData;
      pair.userDataB = b.userData;
      currentPairs.push_back(pair);
      manifold->clearManifold();
    }
    std::sort(currentPairs.begin(), currentPairs.end(),
              [](const PairRecord& x, const PairRecord& y) { return x.Key() < y.Key(); });
  }

  // Both lists are sorted by key, so one merge gives every event in order.
  void EmitEvents(std::vector<ContactEvent>& out) const {
    size_t i = 0;
    size_t j = 0;
    while (i < previousPairs.size() || j < currentPairs.size()) {
      if (j == currentPairs.size() || (i < previousPairs.size() && previousPairs[i].Key() < currentPairs[j].Key())) {
        out.push_back(MakeEvent(EContactPhase::Exit, previousPairs[i++]));
      } else if (i == previousPairs.size() || currentPairs[j].Key() < previousPairs[i].Key()) {
        out.push_back(MakeEvent(EContactPhase::Enter, currentPairs[j++]));
      } else if (previousPairs[i].trigger != currentPairs[j].trigger) {
        out.push_back(MakeEvent(EContactPhase::Exit, previousPairs[i++]));
        out.push_back(MakeEvent(EContactPhase::Enter, currentPairs[j++]));
      } else {
        out.push_back(MakeEvent(EContactPhase::Stay, currentPairs[j++]));
        ++i;
      }
    }
  }

  void ComputeContacts(std::vector<ContactEvent>& out) {
    out.clear();
    ++contactPass;
    broadphase->calculateOverlappingPairs(dispatcher.get());
    const btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    pairsBegin = pairs.size() > 0 ? &pairs[0] : nullptr;
    pairsEnd = pairsBegin ? pairsBegin + pairs.size() : nullptr;
    dispatcher->dispatchAllCollisionPairs(broadphase->getOverlappingPairCache(), world->getDispatchInfo(),
                                          dispatcher.get());
    pairsBegin = pairsEnd = nullptr;
    CollectTouchingPairs();
    EmitEvents(out);
    std::swap(previousPairs, currentPairs);
  }
};

// [SECTION] Colliders

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

ColliderId PhysicsWorld::Add(const ColliderDesc& desc, const Vector3& position, const Quaternion& rotation,
                             const Vector3& lossyScale) {
  if (!Impl::Validate(desc, "Add")) return {};
  Impl& w = *impl_;
  uint32_t index;
  if (!w.freeSlots.empty()) {
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
    w.query.emplace_back();
    w.treeFlags.push_back(0);
  }
  Slot& slot = w.slots[index];
  if (!slot.body) {
    slot.body = std::make_unique<BulletBody>();
    slot.body->object.setUserIndex(static_cast<int>(index));
    slot.body->object.setCollisionFlags(0);
    slot.body->object.setActivationState(DISABLE_DEACTIVATION);
  }
  slot.alive = true;
  slot.enabled = true;
  slot.desc = desc;
  slot.position = position;
  slot.rotation = rotation;
  slot.scale = lossyScale;
  w.SyncRules(index);
  w.Place(index);
  w.AddToWorld(index);
  return {index, slot.generation};
}

bool PhysicsWorld::Remove(ColliderId id) {
  Slot* slot = impl_->Resolve(id);
  if (!slot) return false;
  impl_->RemoveFromWorld(id.index);
  slot->alive = false;
  slot->enabled = false;
  if (++slot->generation == 0) slot->generation = 1;
  impl_->freeSlots.push_back(id.index);
  return true;
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return impl_->Resolve(id) != nullptr; }

int PhysicsWorld::Count() const { return static_cast<int>(impl_->slots.size() - impl_->freeSlots.size()); }

bool PhysicsWorld::SetPose(ColliderId id, const Vector3& position, const Quaternion& rotation,
                           const Vector3& lossyScale) {
  Slot* slot = impl_->Resolve(id);
  if (!slot) return false;
  // Owners set every collider's pose each step; most of them have not moved.
  if (slot->position == position && slot->rotation == rotation && slot->scale == lossyScale) return true;
  slot->position = position;
  slot->rotation = rotation;
  slot->scale = lossyScale;
  impl_->Place(id.index, true);
  impl_->MoveProxy(id.index);
  return true;
}

void PhysicsWorld::PrefetchPose(ColliderId id, EPrefetch what) const {
  const Impl& w = *impl_;
  if (id.index >= w.slots.size()) return;
  const Slot& slot = w.slots[id.index];
  if (what == kPrefetchRecords) {
    PrefetchLines<true>(&slot, sizeof(Slot));
    PrefetchLines<true>(&w.query[id.index], sizeof(QueryData));
  } else if (slot.body) {
    // setWorldTransform writes the transform near the start of the object and a revision
    // count near its end.
    const btCollisionObject& object = slot.body->object;
    const char* start = reinterpret_cast<const char*>(&object);
    __builtin_prefetch(start, 1);
    __builtin_prefetch(start + 64, 1);
    __builtin_prefetch(start + sizeof(btCollisionObject) - 32, 1);
  }
}

bool PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
  Slot* slot = impl_->Resolve(id);
  if (!slot) return false;
  if (slot->enabled == enabled) return true;
  slot->enabled = enabled;
  if (enabled) {
    impl_->AddToWorld(id.index);
  } else {
    impl_->RemoveFromWorld(id.index);
  }
  return true;
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
  const Slot* slot = impl_->Resolve(id);
  return slot && slot->enabled;
}

bool PhysicsWorld::SetLayer(ColliderId id, int layer) {
  Slot* slot = impl_->Resolve(id);
  if (!slot) return false;
  if (!ValidLayer(layer)) {
    Log::Error("PhysicsWorld::SetLayer: layer " + std::to_string(layer) + " is outside 0..31; nothing changed");
    return false;
  }
  slot->desc.layer = layer;
  impl_->SyncRules(id.index);
  impl_->RefreshPairs(id.index);
  return true;
}

bool PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  Slot* slot = impl_->Resolve(id);
  if (!slot) return false;
  slot->desc.isTrigger = isTrigger;
  impl_->SyncRules(id.index);
  impl_->RefreshPairs(id.index);
  return true;
}

bool PhysicsWorld::Update(ColliderId id, const ColliderDesc& desc) {
  Slot* slot = impl_->Resolve(id);
  if (!slot || !Impl::Validate(desc, "Update")) return false;
  // Bullet picks a pair's algorithm by shape type, so the collider leaves the world and comes
  // back rather than changing shape under a listed pair.
  const bool inWorld = Impl::InWorld(*slot);
  impl_->RemoveFromWorld(id.index);
  slot->desc = desc;
  impl_->SyncRules(id.index);
  impl_->Place(id.index);
  if (inWorld) impl_->AddToWorld(id.index);
  return true;
}

const ColliderDesc* PhysicsWorld::GetDesc(ColliderId id) const {
  const Slot* slot = impl_->Resolve(id);
  return slot ? &slot->desc : nullptr;
}

Bounds PhysicsWorld::GetBounds(ColliderId id) const {
  if (!impl_->Resolve(id)) return {};
  return impl_->query[id.index].bounds;
}

// [SECTION] Layers

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
    Log::Error("PhysicsWorld::SetLayerCollision: layers " + std::to_string(layerA) + ", " + std::to_string(layerB) +
               " are not both within 0..31; nothing changed");
    return;
  }
  Impl& w = *impl_;
  const bool was = (w.layerMatrix[layerA] >> layerB) & 1u;
  if (collide) {
    w.layerMatrix[layerA] |= 1u << layerB;
    w.layerMatrix[layerB] |= 1u << layerA;
  } else {
    w.layerMatrix[layerA] &= ~(1u << layerB);
    w.layerMatrix[layerB] &= ~(1u << layerA);
  }
  if (!collide || was) return;
  for (uint32_t index = 0; index < w.slots.size(); ++index) {
    const Slot& slot = w.slots[index];
    if (slot.alive && (slot.desc.layer == layerA || slot.desc.layer == layerB)) w.RefreshPairs(index);
  }
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return (impl_->layerMatrix[layerA] >> layerB) & 1u;
}

// [SECTION] Queries

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, ETriggerQuery triggers) const {
  hit = RaycastHit{};
  PreparedRay ray;
  if (!PrepareRay(origin, direction, maxDistance, ray)) return false;
  return impl_->CastNearest(ray, layerMask, triggers, hit);
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                             std::vector<RaycastHit>& hits, ETriggerQuery triggers) const {
  hits.clear();
  PreparedRay ray;
  if (!PrepareRay(origin, direction, maxDistance, ray)) return 0;
  const Impl& w = *impl_;
  w.WalkRay(ray, ray.maxDistance, [&](uint32_t index) {
    const QueryData& data = w.query[index];
    if (!Impl::Passes(data, layerMask, triggers)) return;
    RaycastHit hit;
    if (!data.shape.Raycast(ray.origin, ray.direction, ray.maxDistance, hit.distance, hit.normal)) return;
    hit.collider = {index, w.slots[index].generation};
    hit.userData = data.userData;
    hit.point = ray.origin + ray.direction * hit.distance;
    hits.push_back(hit);
  });
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.collider.index < y.collider.index;
  });
  return static_cast<int>(hits.size());
}

void PhysicsWorld::RaycastBatch(const RaycastCommand* commands, int count, RaycastHit* hits) const {
  for (int i = 0; i < count; ++i) {
    const RaycastCommand& command = commands[i];
    hits[i] = RaycastHit{};
    PreparedRay ray;
    if (!PrepareRay(command.origin, command.direction, command.maxDistance, ray)) continue;
    impl_->CastNearest(ray, command.layerMask, command.triggers, hits[i]);
  }
}

void PhysicsWorld::PrepareQueries() const {
  impl_->UpdateTree();
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                std::vector<ColliderId>& colliders, ETriggerQuery triggers) const {
  colliders.clear();
  if (!(radius >= 0.0f)) return 0;
  const Impl& w = *impl_;
  w.WalkSphere(center, radius, [&](uint32_t index) {
    const QueryData& data = w.query[index];
    if (Impl::Passes(data, layerMask, triggers) && data.shape.TouchesSphere(center, radius)) {
      colliders.push_back({index, w.slots[index].generation});
    }
    return false;
  });
  std::sort(colliders.begin(), colliders.end(),
            [](const ColliderId& x, const ColliderId& y) { return x.index < y.index; });
  return static_cast<int>(colliders.size());
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, ETriggerQuery triggers) const {
  if (!(radius >= 0.0f)) return false;
  const Impl& w = *impl_;
  return w.WalkSphere(center, radius, [&](uint32_t index) {
    const QueryData& data = w.query[index];
    return Impl::Passes(data, layerMask, triggers) && data.shape.TouchesSphere(center, radius);
  });
}

// [SECTION] Contacts

void PhysicsWorld::ComputeContacts(std::vector<ContactEvent>& out) { impl_->ComputeContacts(out); }

}  // namespace engine

// PhysicsWorld: colliders on layers in a Bullet collision world, with ray casts, sphere
// overlaps and contact events. It only detects: bodies are moved by their owners, who set
// each collider's pose before the queries and the contact pass of a fixed step.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

/// Slot index plus generation: a removed collider's id never resolves again.
struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsValid() const { return generation != 0; }
  bool operator==(const ColliderId&) const = default;
};

enum class EShape { Sphere, Box, Capsule };

/// Whether queries see trigger colliders.
enum class ETriggerQuery { Collide, Ignore };

enum class EContactPhase { Enter, Stay, Exit };

/// A collider in its object's local frame; the pose and scale given with it place it.
struct ColliderDesc {
  EShape shape = EShape::Sphere;
  Vector3 center{0.0f};
  float radius = 0.5f;  // sphere and capsule
  Vector3 size{1.0f};   // box, full size
  float height = 2.0f;  // capsule, end to end including the caps
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
  bool isTrigger = false;
  int layer = 0;  // 0..31
  uint64_t userData = 0;
  /// Colliders with the same nonzero group (one body's colliders) never make contacts
  /// with each other. Queries ignore groups.
  uint64_t group = 0;
};

/// No hit when collider is invalid.
struct RaycastHit {
  ColliderId collider;
  uint64_t userData = 0;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
};

struct RaycastCommand {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  float maxDistance = 0.0f;
  uint32_t layerMask = 0xFFFFFFFFu;
  ETriggerQuery triggers = ETriggerQuery::Collide;
};

/// One touching pair, a < b by index. normal points from b towards a and depth is the
/// penetration (>= 0), so moving a by normal * depth (or sharing that between the two)
/// separates them. An Exit repeats the pair's last contact; its ids may already be stale
/// (the collider was removed), which is why the user data travels with the event.
struct ContactEvent {
  EContactPhase phase = EContactPhase::Enter;
  ColliderId a;
  ColliderId b;
  uint64_t userDataA = 0;
  uint64_t userDataB = 0;
  bool trigger = false;  // either collider is a trigger
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float depth = 0.0f;
};

class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(PhysicsWorld&&) noexcept;
  PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // [SECTION] Colliders
  //
  // Scale follows the usual engine rules: the centre is scaled per axis; a sphere's radius
  // by the largest absolute scale; a box per axis; a capsule's height by its own axis and
  // its radius by the larger of the other two. Mutators return false for a stale id.

  /// Invalid id (and a log line) for a layer outside 0..31 or a capsule axis outside 0..2.
  ColliderId Add(const ColliderDesc& desc, const Vector3& position, const Quaternion& rotation,
                 const Vector3& lossyScale = Vec3::One);
  bool Remove(ColliderId id);
  bool IsAlive(ColliderId id) const;
  int Count() const;

  bool SetPose(ColliderId id, const Vector3& position, const Quaternion& rotation,
               const Vector3& lossyScale = Vec3::One);
  /// Starts loading what SetPose(id, ...) reads, for loops that set many poses: call it with
  /// kPrefetchRecords some colliders ahead and kPrefetchBullet a few ahead. Changes nothing.
  enum EPrefetch { kPrefetchRecords, kPrefetchBullet };
  void PrefetchPose(ColliderId id, EPrefetch what) const;
  /// A disabled collider keeps its pose but is invisible to queries and contacts.
  bool SetEnabled(ColliderId id, bool enabled);
  bool IsEnabled(ColliderId id) const;
  bool SetLayer(ColliderId id, int layer);
  bool SetTrigger(ColliderId id, bool isTrigger);
  /// Replaces the whole description (shape, layer, trigger, group...) and keeps the pose.
  bool Update(ColliderId id, const ColliderDesc& desc);
  /// nullptr for a stale id.
  const ColliderDesc* GetDesc(ColliderId id) const;
  /// Tight world box around the placed shape; empty at the origin for a stale id.
  Bounds GetBounds(ColliderId id) const;

  // [SECTION] Layers

  /// Symmetric; every pair collides until told otherwise. Affects contacts only: queries
  /// choose layers with their own mask.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool GetLayerCollision(int layerA, int layerB) const;

  // [SECTION] Queries
  //
  // Rays are exact against the shapes. The direction is normalised here; a zero direction,
  // or a negative or NaN distance, hits nothing. A ray that starts inside a collider does not
  // hit that collider (it may hit others further on); a ray starting on a surface and
  // entering hits it at distance 0. Hits at exactly maxDistance count. Equal distances
  // resolve to the lower collider index. Disabled colliders are never hit. Queries are not
  // thread-safe: they share scratch space.

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               ETriggerQuery triggers = ETriggerQuery::Collide) const;
  /// Every collider along the ray, nearest first, into hits (cleared first). Returns the count.
  int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                 std::vector<RaycastHit>& hits, ETriggerQuery triggers = ETriggerQuery::Collide) const;
  /// hits[i] answers commands[i] as Raycast would.
  void RaycastBatch(const RaycastCommand* commands, int count, RaycastHit* hits) const;
  /// Brings the query structures up to date. Until the next change to the colliders, ray casts
  /// and batches may then run on several threads at once.
  void PrepareQueries() const;
  /// Every collider touching the sphere (surfaces meeting count), in index order, into
  /// colliders (cleared first). Returns the count.
  int OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, std::vector<ColliderId>& colliders,
                    ETriggerQuery triggers = ETriggerQuery::Collide) const;
  bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask,
                   ETriggerQuery triggers = ETriggerQuery::Collide) const;

  // [SECTION] Contacts

  /// Runs the narrow phase over every candidate pair and writes (into out, cleared first)
  /// Enter, Stay and Exit events sorted by (a, b). A pair exits when it stops touching, when
  /// either collider is disabled or removed, when its layers stop colliding, or when one side
  /// changes between trigger and solid (Exit of the old kind, then Enter of the new). Pairs
  /// of two triggers and pairs in one group are never reported. Touching means penetrating
  /// or exactly meeting; Bullet's narrow phase decides it, with boxes kept sharp-edged so
  /// that it agrees with the exact queries up to rounding.
  void ComputeContacts(std::vector<ContactEvent>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

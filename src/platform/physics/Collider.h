// Colliders: sphere, box and capsule shapes on a GameObject, solid or trigger, in the scene's
// collision world while they are enabled on an active object.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool value);
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& value);
  /// The body this collider moves with: the first Rigidbody on this object or its parents.
  Rigidbody* attachedRigidbody() const;
  /// The world box around the placed shape.
  Bounds bounds() const;
  /// The closest point of the shape's bounds to `point` (a point inside gives itself).
  Vector3 ClosestPointOnBounds(const Vector3& point) const;

  void OnEnable() override;
  void OnDisable() override;

  ColliderId worldId() const { return id_; }
  /// Pushes pose, layer and group to the collision world (the physics step does it for all).
  void Sync();
  /// Starts loading what Sync will read, for a loop syncing many colliders (see
  /// PhysicsWorld::PrefetchPose). Changes nothing.
  void PrefetchSync(PhysicsWorld& world, PhysicsWorld::EPrefetch what) const;
  static Collider* FromUserData(uint64_t userData);

 protected:
  virtual void Describe(ColliderDesc& desc) const = 0;
  void Refresh();

 private:
  ColliderDesc MakeDesc() const;
  bool isTrigger_ = false;
  Vector3 center_{0, 0, 0};
  ColliderId id_;
  int syncedLayer_ = -1;
  uint64_t syncedGroup_ = 0;
  // The body attachedRigidbody found, while the hierarchy's StructureVersion stays the same; a
  // copy looks its own up.
  struct BodyCache {
    Rigidbody* body = nullptr;
    uint64_t group = 0;  // the contact group the body gives its colliders
    uint64_t version = 0;
    BodyCache() = default;
    BodyCache(const BodyCache&) {}
    BodyCache& operator=(const BodyCache&) {
      version = 0;
      return *this;
    }
  };
  mutable BodyCache body_;
};

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  float radius() const { return radius_; }
  void SetRadius(float value) { radius_ = value; Refresh(); }

 protected:
  void Describe(ColliderDesc& desc) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& value) { size_ = value; Refresh(); }

 protected:
  void Describe(ColliderDesc& desc) const override;

 private:
  Vector3 size_{1, 1, 1};
};

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetRadius(float value) { radius_ = value; Refresh(); }
  void SetHeight(float value) { height_ = value; Refresh(); }
  void SetDirection(int axis) { direction_ = axis; Refresh(); }

 protected:
  void Describe(ColliderDesc& desc) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine

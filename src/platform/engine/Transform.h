// Transform: an object's local pose, its place among its parent's children, and its world pose.
#pragma once
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/math/Math.h"

namespace engine {

class GameObject;

enum class ESpace { World, Self };

/// A Transform is an Object of its own, so components can hold Ref<Transform>.
class Transform : public Object {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  // [SECTION] Local pose
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& value) { localPosition_ = value; MarkChanged(); }
  void SetLocalRotation(const Quaternion& value) { localRotation_ = Quat::Normalize(value); MarkChanged(); }
  void SetLocalScale(const Vector3& value) { localScale_ = value; MarkChanged(); }
  Vector3 localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quat::Euler(euler)); }

  // [SECTION] World pose
  Vector3 position() const;
  Quaternion rotation() const;
  /// The world scale, exact for uniform or unrotated parents.
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& value);
  void SetRotation(const Quaternion& value);
  Vector3 eulerAngles() const { return Quat::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& euler) { SetRotation(Quat::Euler(euler)); }
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  /// Turns the object so its forward axis points along `direction` (world up).
  void SetForward(const Vector3& direction) { SetRotation(Quat::LookRotation(direction)); }
  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
  Vector3 InverseTransformDirection(const Vector3& direction) const;
  Vector3 TransformVector(const Vector3& vector) const;
  Vector3 InverseTransformVector(const Vector3& vector) const;

  void Translate(const Vector3& delta, ESpace space = ESpace::Self);
  void Rotate(const Vector3& eulers, ESpace space = ESpace::Self);
  void Rotate(const Vector3& axis, float degrees, ESpace space = ESpace::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0)) { LookAt(target.position(), worldUp); }

  // [SECTION] Hierarchy
  Transform* parent() const;
  /// Re-parents; with worldPositionStays the world pose is kept, else the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// A child by name, or by a path of names separated by "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  void DetachChildren();

  /// Set when the pose changes; the reader clears it.
  bool hasChanged = true;

 private:
  friend class GameObject;
  friend class World;
  /// A copy's transform: takes the id reserved for it and the source's local pose.
  Transform(GameObject* owner, const Transform& source)
      : Object(source),
        owner_(owner),
        localPosition_(source.localPosition_),
        localRotation_(source.localRotation_),
        localScale_(source.localScale_) {}
  void MarkChanged() { hasChanged = true; }

  GameObject* owner_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace engine

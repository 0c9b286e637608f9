// Transform: poses and the hierarchy.
#include "platform/engine/Transform.h"

#include "platform/engine/StructureVersion.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
// Poses are stored only as local position, rotation and scale, and world values are worked out on
// demand by walking up the parents, so a moved parent needs no update of its children. World
// setters convert to the parent's space and end in the local setters, which raise hasChanged.
// SetParent keeps the links in step: it takes the object out of its old parent's children or its
// scene's roots, adds it to the new list, then corrects pose, scene and active state. The matrix
// built here scales first, then rotates, then translates.
Matrix4 LocalMatrix(const Vector3& p, const Quaternion& r, const Vector3& s) {
  Matrix4 m = glm::translate(Matrix4(1.0f), p) * glm::mat4_cast(r);
  return glm::scale(m, s);
}
}  // namespace

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

Matrix4 Transform::localToWorldMatrix() const {
  Matrix4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->transform_.localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  return parent_ ? parent_->transform_.TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->transform_.rotation() * localRotation_ : localRotation_;
}

// Multiplies scales axis by axis up the chain and ignores rotation, so a turned child under an
// unevenly scaled parent gets an approximation.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->transform_.lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vector3& value) {
  SetLocalPosition(parent_ ? parent_->transform_.InverseTransformPoint(value) : value);
}

void Transform::SetRotation(const Quaternion& value) {
  // World rotation is parent times local, so the parent's inverse goes on the left to recover the
  // local part.
  SetLocalRotation(parent_ ? glm::inverse(parent_->transform_.rotation()) * value : value);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
  return Vector3(localToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return Vector3(worldToLocalMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  // Undoes rotation alone, so the length is kept whatever the scale; InverseTransformVector undoes
  // scale too.
  return glm::inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
  // A w of 0 cancels the matrix's translation, while rotation and scale still apply.
  return Vector3(localToWorldMatrix() * Vector4(vector, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  return Vector3(worldToLocalMatrix() * Vector4(vector, 0.0f));
}

void Transform::Translate(const Vector3& delta, ESpace space) {
  // Self turns the delta by the object's rotation but does not scale it, so a delta of 1 moves one
  // world unit.
  if (space == ESpace::Self)
    SetPosition(position() + TransformDirection(delta));
  else
    SetPosition(position() + delta);
}

void Transform::Rotate(const Vector3& eulers, ESpace space) {
  Quaternion q = Quat::Euler(eulers);
  // Multiplying on the right turns about the object's own axes; on the left, as below, about the
  // world's.
  if (space == ESpace::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, ESpace space) {
  Quaternion q = Quat::AngleAxis(degrees, axis);
  if (space == ESpace::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quat::AngleAxis(degrees, axis);
  // The offset from the pivot is turned and added back: at (2,0,0) around the origin, 180 degrees
  // about y gives (-2,0,0). The object then turns by the same amount.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 direction = target - position();
  // Within about a millionth of a unit of the target there is no usable direction, so the rotation
  // is left alone.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(Quat::LookRotation(direction, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = &t->parent_->transform_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[static_cast<size_t>(index)]->transform_;
}

int Transform::GetSiblingIndex() const {
  const std::vector<GameObject*>* list = parent_ ? &parent_->transform_.children_
                                                 : (owner_->scene() ? &owner_->scene()->roots_ : nullptr);
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), owner_);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  std::vector<GameObject*>* list = parent_ ? &parent_->transform_.children_
                                           : (owner_->scene() ? &owner_->scene()->roots_ : nullptr);
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), owner_);
  if (it == list->end()) return;
  list->erase(it);
  // The object is already out of the list, so the largest index means last: of three siblings two
  // remain, and 5 becomes 2.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, owner_);
}

// Relies on the clamp in SetSiblingIndex to bring this large index down to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes one name per turn and follows the first matching child that is not being destroyed,
// without going back to try a later one of the same name. An empty path gives this transform
// itself, and "a/" gives the same as "a".
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* child : current->children_)
      if (child->name == part && !child->IsDestroying()) {
        next = &child->transform_;
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  // Starts at this transform, so it counts as its own child; SetParent needs that to refuse
  // parenting an object to itself.
  for (const Transform* t = this; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

// Each SetParent call removes the child from this list, which is what ends the loop; taking from
// the back leaves the others in place.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->transform_.SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* newParentObject = newParent ? newParent->owner_ : nullptr;
  if (newParentObject == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Cannot parent \"" + owner_->name + "\" under its own descendant");
    return;
  }
  // The world pose must be read before the links change, as it is computed through the old parent.
  Vector3 worldPosition = position();
  Quaternion worldRotation = rotation();
  Vector3 worldScale = lossyScale();

  if (parent_) {
    auto& siblings = parent_->transform_.children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), owner_), siblings.end());
  } else if (Scene* scene = owner_->scene_) {
    scene->roots_.erase(std::remove(scene->roots_.begin(), scene->roots_.end(), owner_), scene->roots_.end());
  }
  parent_ = newParentObject;
  StructureVersion::Changed();
  // Without a new parent the object stays in its own scene and becomes its last root.
  Scene* scene = newParentObject ? newParentObject->scene_ : owner_->scene_;
  if (newParentObject)
    newParentObject->transform_.children_.push_back(owner_);
  else if (scene)
    scene->roots_.push_back(owner_);
  if (scene != owner_->scene_) World::SetSceneRecursive(owner_, scene);

  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1, 1, 1);
    // Divides out the new parent's scale: a world scale of 6 under a parent of 3 becomes 3. A zero
    // parent scale leaves the world value undivided.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                   safeDiv(worldScale.z, parentScale.z)});
  }
  // Needed even when the local pose is kept, since a new parent can move the object in the world.
  MarkChanged();

  // Done last, so the callbacks see the new parent, scene and pose. A root takes its parent state
  // from whether its scene runs.
  bool parentActive = newParentObject ? newParentObject->activeInHierarchy_ : (scene && scene->isRunning());
  bool shouldBeActive = owner_->activeSelf_ && parentActive;
  if (shouldBeActive && !owner_->activeInHierarchy_) World::Activate(owner_);
  if (!shouldBeActive && owner_->activeInHierarchy_) World::Deactivate(owner_);
}

}  // namespace engine

// GameObject: a named node of the scene graph with a transform and components.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  /// A new object in the scene being built or the active scene (or `scene` when given).
  static GameObject* Create(const std::string& name = "GameObject", Scene* scene = nullptr);
  /// A new object under `parent`, at the parent's origin.
  static GameObject* Create(const std::string& name, GameObject* parent);

  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  const std::string& tag() const { return tag_; }
  void SetTag(const std::string& tag) { tag_ = tag; }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer < 0 ? 0 : layer > 31 ? 31 : layer; }
  /// Sets the layer of this object and every descendant.
  void SetLayerRecursively(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  GameObject* parent() const { return transform_.parent_; }
  GameObject* root();

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Enables or disables this object; callbacks run inside the call, parents before children.
  void SetActive(bool value);
  bool IsDestroying() const { return destroying_; }

  // [SECTION] Components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetOrAddComponent() {
    T* t = GetComponent<T>();
    return t ? t : AddComponent<T>();
  }
  /// Depth first, this object first, in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !InTemplateSpace()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : transform_.children_)
      if (includeInactive || child->activeSelf_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* go = this; go; go = go->parent())
      if (includeInactive || go->activeInHierarchy_ || InTemplateSpace())
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const GameObject* go = this; go; go = go->parent())
      if (includeInactive || go->activeInHierarchy_ || InTemplateSpace())
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // [SECTION] Finding objects in the running scenes
  /// An active object by name, or by a path "Root/Child/Leaf".
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  /// The path of names from the root, "Canvas/Menu/Start".
  std::string Path() const;
  /// True for templates and their parts (kept out of the running scenes).
  bool InTemplateSpace() const;

  /// Who is told when this object's own active flag turns off, with `tag`; one at a time, not
  /// copied by Instantiate. Pools use it to learn that a copy is free again.
  class DeactivationListener {
   public:
    virtual void OnDeactivated(GameObject* object, size_t tag) = 0;

   protected:
    ~DeactivationListener() = default;
  };
  void SetDeactivationListener(DeactivationListener* listener, size_t tag) {
    deactivationListener_ = listener;
    deactivationTag_ = tag;
  }

  /// Attaches a component made elsewhere (used by copies and by AddComponent).
  Component* Attach(std::unique_ptr<Component> component);

 private:
  friend class Transform;
  friend class World;
  friend class Component;
  explicit GameObject(std::string name);
  GameObject(const GameObject& source, int);  // a copy's shell, used by Instantiate
  /// Sets activeInHierarchy and tells the components, which keep a copy of it.
  void SetActiveInHierarchy(bool active);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !InTemplateSpace()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* child : transform_.children_)
      if (includeInactive || child->activeSelf_) child->CollectInChildren<T>(out, includeInactive);
  }

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  size_t storeIndex_ = 0;
  DeactivationListener* deactivationListener_ = nullptr;
  size_t deactivationTag_ = 0;
};

// [SECTION] Component look-ups forward to the owner
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inactive) const { return gameObject_->GetComponentInChildren<T>(inactive); }
template <class T> T* Component::GetComponentInParent(bool inactive) const { return gameObject_->GetComponentInParent<T>(inactive); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inactive) const { return gameObject_->GetComponentsInChildren<T>(inactive); }
template <class T> std::vector<T*> Component::GetComponentsInParent(bool inactive) const { return gameObject_->GetComponentsInParent<T>(inactive); }

// [SECTION] Creation and destruction
/// A deep copy of `original` (a template or a live object) and its children. Handles that point
/// inside the copied tree point at the copies. The copy keeps the original's active flag.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// A copy of the object that holds `component`, returning the copy's matching component.
template <class T>
T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  const GameObject* source = component->gameObject();
  size_t index = 0;
  while (index < source->components().size() && source->components()[index].get() != component) ++index;
  GameObject* copy = Instantiate(source, position, rotation, parent);
  return dynamic_cast<T*>(copy->components()[index].get());
}

/// Destroyed at the end of the frame (or after `delay` seconds of game time).
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
/// Destroyed now.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
/// Keeps the object's root alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

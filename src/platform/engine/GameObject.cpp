// GameObject: creation, activation and look-ups.
#include "platform/engine/GameObject.h"

#include "platform/engine/StructureVersion.h"

#include "platform/engine/World.h"

namespace engine {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)), transform_(this) {}

// The unnamed int only tells this constructor apart from the deleted copy constructor. Scene,
// components and deactivation listener are not taken over, and the shell starts inactive in the
// hierarchy whatever its own flag says.
GameObject::GameObject(const GameObject& source, int)
    : Object(source),
      name(source.name),
      tag_(source.tag_),
      layer_(source.layer_),
      activeSelf_(source.activeSelf_),
      transform_(this, source.transform_) {}

GameObject::~GameObject() = default;

void GameObject::SetActiveInHierarchy(bool active) {
  activeInHierarchy_ = active;
  for (auto& c : components_) c->ownerActive_ = active;
}

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
  std::unique_ptr<GameObject> object(new GameObject(name));
  GameObject* raw = object.get();
  // Adopt takes over the unique_ptr, so the raw pointer to return is fetched before the move.
  World::Adopt(std::move(object), scene ? scene : World::CreationScene());
  return raw;
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  GameObject* object = Create(name, parent ? parent->scene_ : nullptr);
  if (parent) object->transform_.SetParent(&parent->transform_, false);
  return object;
}

GameObject* GameObject::root() { return transform_.root()->gameObject(); }

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (GameObject* child : transform_.children_) child->SetLayerRecursively(layer);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // This comes before the checks below, so the listener also hears of an object whose parent is
  // already inactive, and it hears before World::Deactivate runs. Switching off a parent does not
  // pass through here for its children.
  if (!value && deactivationListener_) deactivationListener_->OnDeactivated(this, deactivationTag_);
  // A root has no parent to ask, so its scene's running state stands in; without a scene it counts
  // as inactive.
  bool parentActive = parent() ? parent()->activeInHierarchy_ : (scene_ && scene_->isRunning());
  if (!parentActive || destroying_) return;
  if (value)
    World::Activate(this);
  else
    World::Deactivate(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Owner and cached active state are set before the component is registered, and activation comes
  // last, so by then it can reach its owner and is found by GetComponent.
  raw->gameObject_ = this;
  raw->ownerActive_ = activeInHierarchy_;
  components_.push_back(std::move(component));
  StructureVersion::Changed();
  World::Register(raw);
  if (activeInHierarchy_) World::ActivateComponent(raw);
  return raw;
}

bool GameObject::InTemplateSpace() const { return scene_ == World::TemplateScene(); }

std::string GameObject::Path() const {
  std::string path = name;
  // Built from the leaf upwards by prepending: "Start", then "Menu/Start", then
  // "Canvas/Menu/Start".
  for (const GameObject* p = parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  // For "Root/Child/Leaf" the head is "Root" and "Child/Leaf" is left for the transform's search.
  // Without a slash the head is the whole name.
  std::string_view head = nameOrPath.substr(0, slash);
  for (auto& object : World::Objects()) {
    GameObject* go = object.get();
    if (!go || !go->activeInHierarchy_ || go->destroying_) continue;
    if (slash == std::string_view::npos) {
      if (go->name == nameOrPath) return go;
    } else if (!go->parent() && go->name == head) {
      // When the rest of the path is missing or inactive under this root, the loop goes on, since
      // another root may bear the same name.
      Transform* t = go->transform_.Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
    }
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  for (auto& object : World::Objects())
    if (object && object->activeInHierarchy_ && !object->destroying_ && object->tag_ == tag) return object.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  for (auto& object : World::Objects())
    if (object && object->activeInHierarchy_ && !object->destroying_ && object->tag_ == tag) out.push_back(object.get());
  return out;
}

}  // namespace engine

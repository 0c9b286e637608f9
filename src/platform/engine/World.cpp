// World: object store, lifecycle rules, copies, destruction and the frame loop.
#include "platform/engine/World.h"

#include "platform/engine/HeapPages.h"
#include "platform/engine/StructureVersion.h"

#include <algorithm>
#include <map>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {

// Owns the game objects and scenes, and drives components from waking to destruction. New objects
// and copies enter the store, and Activate wakes their components, which queues their starts and
// lists them for the per-frame passes. Frame then advances the clocks and runs starts, fixed
// steps, updates, routines and render hooks in that order, and frees queued objects near its end.
// Removed entries leave null slots, so stored indexes stay right until ProcessDestroys packs the
// arrays. Callbacks may change nearly all of this state, which is why loops go by index or
// snapshot and checks are repeated after calls.
std::vector<std::unique_ptr<GameObject>> World::objects_;
// Does not own the components; each belongs to its GameObject. Holes left by destroyed ones are
// null, so walks must test for them.
std::vector<Component*> World::components_;
std::vector<ObjectId> World::startQueue_;
std::vector<ObjectId> World::destroyQueue_;
std::vector<std::pair<ObjectId, double>> World::delayedDestroys_;
std::vector<std::unique_ptr<Scene>> World::scenes_;
std::vector<Scene*> World::creationStack_;
Scene* World::activeScene_ = nullptr;
Scene* World::persistentScene_ = nullptr;
Scene* World::templateScene_ = nullptr;
size_t World::deadComponents_ = 0;
std::vector<size_t> World::liveByClass_;
// Goes up when a class gains its first live component, and on Reset.
uint64_t World::classesAppeared_ = 1;
// Sorted by creation rank, which ReleaseSlot's binary search and the merge in UpdatePass both
// need. New entries wait in pendingList_ until the next refresh.
std::vector<World::ListEntry> World::updateList_;
std::vector<Component*> World::pendingList_;
uint64_t World::nextUpdateOrder_ = 1;
bool World::passing_ = false;
bool World::walkEveryComponent_ = false;
bool World::compactWanted_ = false;
bool World::quitting_ = false;
bool World::inFrame_ = false;

namespace {
struct Hook {
  int id;
  EPhase phase;
  int order;
  std::function<void()> run;
};
// A function's static is built on first use, so hooks can be added even while other globals are
// still being initialised. AddHook keeps the list sorted by phase, then order.
std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}
int nextHookId = 1;
// Objects whose store slot was freed this frame; compacted at the frame's end.
size_t deadObjects = 0;
}  // namespace

// [SECTION] Scenes

void World::EnsureScenes() {
  // One pointer stands for all three scenes, because they are made together and Reset clears them
  // together.
  if (templateScene_) return;
  // The template scene is not running, so objects placed at its root are not activated.
  templateScene_ = CreateScene("Templates", -1, false);
  persistentScene_ = CreateScene("DontDestroyOnLoad", -1, true);
  activeScene_ = CreateScene("Untitled", -1, true);
}

Scene* World::ActiveScene() {
  EnsureScenes();
  return activeScene_;
}
Scene* World::PersistentScene() {
  EnsureScenes();
  return persistentScene_;
}
Scene* World::TemplateScene() {
  EnsureScenes();
  return templateScene_;
}

Scene* World::CreationScene() {
  EnsureScenes();
  // The scene pushed last wins, so nested pushes must be popped in reverse order to restore the
  // earlier one.
  return creationStack_.empty() ? activeScene_ : creationStack_.back();
}
void World::PushCreationScene(Scene* scene) { creationStack_.push_back(scene); }
void World::PopCreationScene() {
  if (!creationStack_.empty()) creationStack_.pop_back();
}

Scene* World::CreateScene(const std::string& path, int buildIndex, bool running) {
  scenes_.push_back(std::make_unique<Scene>(path, buildIndex, running));
  return scenes_.back().get();
}

void World::SetActiveScene(Scene* scene) {
  if (scene) activeScene_ = scene;
}

void World::RunScene(Scene* scene) {
  if (!scene || scene->running_) return;
  // Set before the roots wake, so an object that a callback adds to this scene counts as active
  // too.
  scene->running_ = true;
  // Roots may change while we wake them; walk a snapshot.
  auto roots = scene->roots_;
  // Each root is checked again at its turn, since an earlier root's callback may have switched it
  // off or moved it to another scene.
  for (GameObject* root : roots)
    if (root->activeSelf_ && !root->destroying_ && root->scene_ == scene) Activate(root);
}

void World::DestroyScene(Scene* scene) {
  if (!scene) return;
  while (!scene->roots_.empty()) DestroyNow(scene->roots_.back());
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
    if (it->get() == scene) {
      // No other scene takes its place here; activeScene_ stays null until SetActiveScene is
      // called.
      if (activeScene_ == scene) activeScene_ = nullptr;
      scenes_.erase(it);
      break;
    }
}

void World::SetSceneRecursive(GameObject* object, Scene* scene) {
  object->scene_ = scene;
  for (GameObject* child : object->transform_.children_) SetSceneRecursive(child, scene);
}

// [SECTION] Store and lifecycle

void World::Adopt(std::unique_ptr<GameObject> object, Scene* scene) {
  // The plain pointer is taken first because the unique_ptr is empty after the move into the
  // store.
  GameObject* raw = object.get();
  raw->scene_ = scene;
  raw->storeIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (scene) scene->roots_.push_back(raw);
  raw->SetActiveInHierarchy(raw->activeSelf_ && scene && scene->running_);
}

uint32_t World::ClassNumber(const Component* component) {
  static std::unordered_map<std::type_index, uint32_t> numbers;
  // Numbers are dense and follow first use: the first class seen gets 0, the next 1. They index
  // liveByClass_ and outlive Reset.
  return numbers.try_emplace(std::type_index(typeid(*component)), static_cast<uint32_t>(numbers.size())).first->second;
}

void World::Register(Component* component) {
  uint32_t k = component->classNumber_ = ClassNumber(component);
  if (k >= liveByClass_.size()) liveByClass_.resize(k + 1, 0);
  if (liveByClass_[k]++ == 0) ++classesAppeared_;
  component->updateSlot_ = components_.size();
  // Unlike updateSlot_, which changes when the array is packed, this rank stays with the component
  // for life and fixes its place in every pass.
  component->updateOrder_ = nextUpdateOrder_++;
  components_.push_back(component);
  List(component);
}

bool World::IsFindable(const Component* c, bool includeInactive) {
  const GameObject* go = c->gameObject();
  // Objects being destroyed, without a scene or in the template scene stay hidden even when
  // inactive ones are asked for.
  if (!go || go->destroying_ || !go->scene_ || go->scene_ == templateScene_) return false;
  if (includeInactive) return true;
  return go->activeInHierarchy_ && c->enabled();
}

void World::ActivateComponent(Component* c) {
  GameObject* go = c->gameObject_;
  // Listed before the enabled check; a component that is still inactive at the next refresh is
  // dropped and can be listed again later.
  List(c);
  if (c->destroying_) return;
  if (!c->awoken_) {
    // Set before the call, so Awake runs once even if it leads back here.
    c->awoken_ = true;
    c->Awake();
  }
  // Checked after Awake, which may have disabled or destroyed the component or deactivated its
  // object.
  if (!c->enabled_ || c->enableCalled_ || !go->activeInHierarchy_ || c->destroying_) return;
  c->enableCalled_ = true;
  c->OnEnable();
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    // Queued by id rather than pointer, because the component may be gone by the time FlushStarts
    // runs.
    startQueue_.push_back(c->GetId());
  }
}

void World::DeactivateComponent(Component* c) {
  // Pairs each OnDisable with an earlier OnEnable; a component that was never enabled gets
  // neither.
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

// Wakes and enables the subtree in pre-order; a callback may change the tree as we go.
void World::Activate(GameObject* object) {
  if (object->activeInHierarchy_ || object->destroying_) return;
  object->SetActiveInHierarchy(true);
  // The size and active state are read again each turn, so components added by a callback are
  // woken, and the walk stops if one deactivates the object.
  for (size_t i = 0; i < object->components_.size() && object->activeInHierarchy_; ++i)
    ActivateComponent(object->components_[i].get());
  for (size_t i = 0; i < object->transform_.children_.size() && object->activeInHierarchy_; ++i) {
    GameObject* child = object->transform_.children_[i];
    if (child->activeSelf_) Activate(child);
  }
}

// Disables the subtree in pre-order and stops its routines for good.
void World::Deactivate(GameObject* object) {
  if (!object->activeInHierarchy_) return;
  // Cleared before the callbacks, so a nested Deactivate on the same object returns at once.
  object->SetActiveInHierarchy(false);
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    DeactivateComponent(c);
    RoutineScheduler::StopAll(c->GetId());
  }
  for (size_t i = 0; i < object->transform_.children_.size(); ++i) Deactivate(object->transform_.children_[i]);
}

void World::FlushStarts() {
  // Starts may create objects that queue more starts; those run in this flush too.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    auto* c = static_cast<Component*>(ObjectRegistry::Resolve(startQueue_[i]));
    if (!c) continue;
    // Cleared even if the component is inactive and skipped below: it loses its place here, and
    // ActivateComponent can queue it again when it is next enabled.
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
}

// [SECTION] Copies

namespace {
// Lists each parent before its children; CloneTree relies on this to find a parent's copy already
// made.
void CollectTree(const GameObject* root, std::vector<const GameObject*>& out) {
  out.push_back(root);
  const Transform& t = root->transform();
  for (int i = 0; i < t.childCount(); ++i) CollectTree(t.GetChild(i)->gameObject(), out);
}
}  // namespace

GameObject* World::CloneTree(const GameObject* original) {
  StructureVersion::Changed();
  std::vector<const GameObject*> sources;
  CollectTree(original, sources);
  CloneScope scope;
  // Ids for the whole tree are reserved and mapped before anything is copied, so a handle to a
  // later part of the tree already has its new id to map to.
  for (const GameObject* source : sources) {
    scope.Map(source->GetId(), ObjectRegistry::Reserve());
    scope.Map(source->transform_.GetId(), ObjectRegistry::Reserve());
    for (auto& c : source->components_)
      if (!c->destroying_) scope.Map(c->GetId(), ObjectRegistry::Reserve());
  }
  std::map<const GameObject*, GameObject*> copies;
  GameObject* rootCopy = nullptr;
  for (const GameObject* source : sources) {
    std::unique_ptr<GameObject> copy(new GameObject(*source, 0));
    GameObject* raw = copy.get();
    copies[source] = raw;
    raw->storeIndex_ = objects_.size();
    objects_.push_back(std::move(copy));
    // The root copy is left without a parent even if the original has one; Place links it
    // afterwards.
    if (GameObject* sourceParent = source->parent(); sourceParent && source != original) {
      GameObject* parentCopy = copies[sourceParent];
      raw->transform_.parent_ = parentCopy;
      parentCopy->transform_.children_.push_back(raw);
    } else {
      rootCopy = raw;
    }
  }
  // Components are copied once every object exists, so handles between them resolve.
  for (const GameObject* source : sources) {
    GameObject* copy = copies[source];
    for (auto& c : source->components_) {
      // Skips the same components as the mapping loop above, which reserved no ids for them.
      if (c->destroying_) continue;
      std::unique_ptr<Component> clone = c->Clone();
      clone->gameObject_ = copy;
      clone->ownerActive_ = copy->activeInHierarchy_;
      Register(clone.get());
      copy->components_.push_back(std::move(clone));
    }
  }
  return rootCopy;
}

// Only sets scene and links: the local pose is not converted and no callback runs, so the caller
// can still set the pose before waking the copy.
void World::Place(GameObject* copy, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene_ : CreationScene();
  SetSceneRecursive(copy, scene);
  if (parent) {
    copy->transform_.parent_ = parent->gameObject();
    parent->children_.push_back(copy);
  } else if (scene) {
    scene->roots_.push_back(copy);
  }
}

void World::ActivatePlaced(GameObject* copy) {
  Transform* parent = copy->transform_.parent();
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : (copy->scene_ && copy->scene_->running_);
  if (parentActive && copy->activeSelf_) Activate(copy);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original) return nullptr;
  Vector3 position = original->transform().position();
  Quaternion rotation = original->transform().rotation();
  GameObject* copy = World::CloneTree(original);
  World::Place(copy, parent);
  // Without a parent the copy stands where the original stands in the world.
  if (!parent || worldPositionStays) copy->transform().SetPositionAndRotation(position, rotation);
  // Activation comes last, so Awake and OnEnable see the final parent and pose.
  World::ActivatePlaced(copy);
  return copy;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  if (!original) return nullptr;
  GameObject* copy = World::CloneTree(original);
  World::Place(copy, parent);
  // The given pose is in world space, even when there is a parent.
  copy->transform().SetPositionAndRotation(position, rotation);
  World::ActivatePlaced(copy);
  return copy;
}

// [SECTION] Destruction

void World::QueueDestroy(GameObject* object, float delay) { QueueDestroy(object, object->destroying_, delay); }
void World::QueueDestroy(Component* component, float delay) { QueueDestroy(component, component->destroying_, delay); }

void World::QueueDestroy(Object* target, bool& destroying, float delay) {
  if (destroying) return;
  // A delayed target is not marked yet, so a later call without delay still takes effect. The time
  // is game time: a delay of 2 asked for at 10 falls due at 12, and a time scale of 0 holds it
  // back.
  if (delay > 0) {
    delayedDestroys_.push_back({target->GetId(), Time::timeAsDouble() + delay});
    return;
  }
  // Marked at once but freed only in ProcessDestroys. The mark makes repeated calls do nothing and
  // hides the object's components from IsFindable.
  destroying = true;
  StructureVersion::Changed();
  destroyQueue_.push_back(target->GetId());
}

void Destroy(GameObject* object, float delay) {
  if (object) World::QueueDestroy(object, delay);
}

void Destroy(Component* component, float delay) {
  if (component) World::QueueDestroy(component, delay);
}

void DestroyImmediate(GameObject* object) {
  if (object) World::DestroyNow(object);
}

void DestroyImmediate(Component* component) {
  if (component) World::DestroyComponentNow(component);
}

void DontDestroyOnLoad(GameObject* object) {
  // The whole tree moves, because a scene's list holds roots only.
  if (object) World::MakePersistent(object->root());
}

void World::MakePersistent(GameObject* root) {
  Scene* from = root->scene_;
  Scene* to = PersistentScene();
  if (from == to) return;
  if (from) from->roots_.erase(std::remove(from->roots_.begin(), from->roots_.end(), root), from->roots_.end());
  to->roots_.push_back(root);
  SetSceneRecursive(root, to);
  // The persistent scene runs, so an object coming from a scene that does not is woken here.
  if (root->activeSelf_ && !root->activeInHierarchy_) Activate(root);
}

namespace {
void CallOnDestroy(GameObject* object) {
  // Components that never woke get no OnDestroy, just as they had no Awake.
  for (auto& c : object->components())
    if (c->IsAwake()) c->OnDestroy();
  for (int i = 0; i < object->transform().childCount(); ++i) CallOnDestroy(object->transform().GetChild(i)->gameObject());
}
}  // namespace

void World::DestroyNow(GameObject* object) {
  // Disable callbacks first (parents before children), then destroy callbacks, then free.
  object->destroying_ = false;
  // The mark is lowered while the disable callbacks run, so IsFindable does not reject the object
  // for it, and raised again before OnDestroy. Each flip changes the version, so remembered
  // look-ups are made anew.
  StructureVersion::Changed();
  if (object->activeInHierarchy_) Deactivate(object);
  object->destroying_ = true;
  StructureVersion::Changed();
  CallOnDestroy(object);
  Transform& t = object->transform_;
  if (t.parent_) {
    auto& siblings = t.parent_->transform_.children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
    t.parent_ = nullptr;
  } else if (object->scene_) {
    auto& roots = object->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
  }
  // Free children first; each child is detached from us as it goes.
  std::vector<GameObject*> stack{object};
  std::vector<GameObject*> order;
  // Puts each object ahead of its descendants, so the reverse walk below frees descendants first.
  // For A with children B and C the order is A, C, B, and they are freed as B, C, A.
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    order.push_back(go);
    for (GameObject* child : go->transform_.children_) stack.push_back(child);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* go = *it;
    for (auto& c : go->components_) {
      RoutineScheduler::StopAll(c->GetId());
      ReleaseSlot(c.get());
    }
    // The children are already freed at this point, so the pointers must go before the parent
    // itself does.
    go->transform_.children_.clear();
    size_t index = go->storeIndex_;
    if (index < objects_.size() && objects_[index].get() == go) {
      // The slot is emptied, not erased, so the storeIndex_ of the others stays right until the
      // store is packed.
      objects_[index].reset();
      ++deadObjects;
    }
  }
}

// Takes a component out of the pass lists and the store by nulling its entries, which is safe to
// do in the middle of a pass because nothing shifts. listState_ is 0 for unlisted, 1 for
// updateList_ and 2 for pendingList_.
void World::ReleaseSlot(Component* component) {
  if (component->listState_ == 1) {
    // Compares the rank kept in each entry, so entries whose component is already null can be
    // searched past without being read.
    auto at = std::lower_bound(updateList_.begin(), updateList_.end(), component->updateOrder_,
                               [](const ListEntry& entry, uint64_t order) { return entry.order < order; });
    if (at != updateList_.end() && at->component == component) at->component = nullptr;
  }
  else if (component->listState_ == 2)
    pendingList_[component->listSlot_] = nullptr;
  component->listState_ = 0;
  size_t slot = component->updateSlot_;
  if (slot < components_.size() && components_[slot] == component) {
    components_[slot] = nullptr;
    ++deadComponents_;
    --liveByClass_[component->classNumber_];
  }
}

void World::DestroyComponentNow(Component* component) {
  GameObject* go = component->gameObject_;
  component->destroying_ = false;
  StructureVersion::Changed();
  DeactivateComponent(component);
  component->destroying_ = true;
  StructureVersion::Changed();
  if (component->awoken_) component->OnDestroy();
  RoutineScheduler::StopAll(component->GetId());
  ReleaseSlot(component);
  auto& list = go->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == component) {
      // Frees the component, so everything that uses it must come before this.
      list.erase(it);
      break;
    }
  StructureVersion::Changed();
}

void World::ProcessDestroys() {
  double now = Time::timeAsDouble();
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].second <= now) {
      destroyQueue_.push_back(delayedDestroys_[i].first);
      // The index is not advanced here, because the next entry has moved into this place.
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // OnDestroy handlers may queue more destroys; they are handled in this pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // An id may be queued twice, or its object freed along with a parent. When it resolves to null
    // both casts give null and it is skipped.
    Object* target = ObjectRegistry::Resolve(destroyQueue_[i]);
    if (auto* go = dynamic_cast<GameObject*>(target))
      DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(target))
      DestroyComponentNow(c);
  }
  destroyQueue_.clear();

  // Packs only when there are more than 64 holes and they exceed a quarter of the array: 65 holes
  // in 259 slots are packed, in 260 not yet. The order is kept, and every updateSlot_ must be
  // renumbered. No pass is walking the array at this point of the frame.
  if (deadComponents_ > 64 && deadComponents_ * 4 > components_.size()) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->updateSlot_ = i;
    deadComponents_ = 0;
  }
  if (deadObjects > 64 && deadObjects * 4 > objects_.size()) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->storeIndex_ = i;
    deadObjects = 0;
  }
}

// [SECTION] The loop

namespace {
// Components listed during a pass that come after the one being called; the pass calls them in
// their creation turn, as a walk over every component would. Pairs of (creation rank, pending slot).
std::vector<std::pair<uint64_t, size_t>> ahead;
// The creation rank of the component the pass is calling; List compares new entries with it.
uint64_t cursor = 0;
}  // namespace

void World::List(Component* c) {
  if (c->listState_ != 0) return;
  // A component that declares no per-frame callback has nothing for the passes to call.
  if (c->frameCalls_ == Component::kFrameCallsUnknown) c->frameCalls_ = c->FrameCalls();
  if (c->frameCalls_ == 0) return;
  c->listState_ = 2;
  c->listSlot_ = pendingList_.size();
  pendingList_.push_back(c);
  // A component ranked after the one being called still gets its turn in this pass. One ranked
  // earlier has missed it and waits for the next.
  if (passing_ && c->updateOrder_ > cursor) {
    ahead.emplace_back(c->updateOrder_, c->listSlot_);
    // With greater the heap keeps the lowest rank in front, which is the next one due.
    std::push_heap(ahead.begin(), ahead.end(), std::greater<>());
  }
}

// Merges the newly listed components in (reading only the ranks of those already listed) and,
// when enough of the list has gone inactive, drops those: linear in the list, which each pass
// walks anyway.
void World::RefreshUpdateList() {
  if (pendingList_.empty() && !compactWanted_) return;
  if (compactWanted_) {
    auto gone = [](const ListEntry& entry) {
      Component* c = entry.component;
      if (!c) return true;
      if (c->isActiveAndEnabled()) return false;
      // Back to unlisted, so that List will take the component again when it is reactivated.
      c->listState_ = 0;
      return true;
    };
    updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(), gone), updateList_.end());
    compactWanted_ = false;
  }
  size_t sorted = updateList_.size();
  for (Component* c : pendingList_) {
    if (!c) continue;
    if (!c->isActiveAndEnabled()) {
      c->listState_ = 0;
      continue;
    }
    c->listState_ = 1;
    updateList_.push_back({c->updateOrder_, c, c->frameCalls_});
  }
  pendingList_.clear();
  auto byOrder = [](const ListEntry& a, const ListEntry& b) { return a.order < b.order; };
  // Only the new tail is sorted, then merged: with 1, 4, 9 listed and 6, 2 pending, the tail
  // becomes 2, 6 and the result 1, 2, 4, 6, 9.
  std::sort(updateList_.begin() + static_cast<std::ptrdiff_t>(sorted), updateList_.end(), byOrder);
  std::inplace_merge(updateList_.begin(), updateList_.begin() + static_cast<std::ptrdiff_t>(sorted), updateList_.end(),
                     byOrder);
}

// Calls `call` on every started, active and enabled component in creation order, exactly as a
// walk over every component checking each at its turn would.
template <class Call>
void World::UpdatePass(uint8_t frameCall, Call call) {
  if (passing_ || walkEveryComponent_) {
    // A pass inside a pass (a step run from a callback) walks everything; the outer pass owns the list.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (c && c->started_ && c->isActiveAndEnabled()) call(c);
    }
    return;
  }
  RefreshUpdateList();
  // While this is set a nested pass takes the walk above and never reaches RefreshUpdateList, so
  // neither list is reordered or cleared under this loop.
  passing_ = true;
  ahead.clear();
  cursor = 0;
  size_t stale = 0;
  size_t i = 0;
  for (;;) {
    // Entries without this pass's call are passed over unread; dropped ones count as stale.
    while (i < updateList_.size() && !(updateList_[i].component && (updateList_[i].calls & frameCall))) {
      if (!updateList_[i].component) ++stale;
      ++i;
    }
    // A component released after it was listed left a null in its pending slot; drop it before its
    // rank is compared.
    while (!ahead.empty() && !pendingList_[ahead.front().second]) {
      std::pop_heap(ahead.begin(), ahead.end(), std::greater<>());
      ahead.pop_back();
    }
    Component* c = nullptr;
    // Takes the lower rank of the two sources. If 3 lists a new 5 while 8 is next in the list, 5
    // is called before 8.
    if (!ahead.empty() && (i >= updateList_.size() || ahead.front().first < updateList_[i].order)) {
      c = pendingList_[ahead.front().second];
      std::pop_heap(ahead.begin(), ahead.end(), std::greater<>());
      ahead.pop_back();
    } else if (i < updateList_.size()) {
      c = updateList_[i++].component;
    } else {
      break;
    }
    // Set before the call, because the callback may list components that List must compare with
    // this rank.
    cursor = c->updateOrder_;
    if (!(c->frameCalls_ & frameCall))
      continue;  // the callback is Component's empty one
    if (!c->isActiveAndEnabled())
      ++stale;
    else if (c->started_)
      call(c);
  }
  passing_ = false;
  ahead.clear();
  // Asks the next refresh to drop dead entries once there are more than 16 and they exceed a
  // quarter of the list: 17 stale of 67 is enough, 17 of 68 is not.
  if (stale > 16 && stale * 4 > updateList_.size()) compactWanted_ = true;
}

int World::AddHook(EPhase phase, int order, std::function<void()> run) {
  auto& hooks = Hooks();
  Hook hook{nextHookId++, phase, order, std::move(run)};
  // Finds the place after any equal hook, so hooks with the same phase and order run in the order
  // they were added.
  auto at = std::upper_bound(hooks.begin(), hooks.end(), hook, [](const Hook& a, const Hook& b) {
    return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
  });
  hooks.insert(at, std::move(hook));
  return hooks.empty() ? 0 : nextHookId - 1;
}

void World::RemoveHook(int id) {
  auto& hooks = Hooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; }), hooks.end());
}

void World::RunHooks(EPhase phase) {
  // Because of the copy, a hook removed during the round still runs this time, and an added one
  // waits for the next.
  auto hooks = Hooks();  // a hook may add or remove hooks
  for (auto& hook : hooks)
    if (hook.phase == phase) hook.run();
}

void World::FixedStep() {
  // Advanced first, so FixedUpdate sees the time at the end of its step.
  Time::fixedTime_ += Time::fixedDeltaTime_;
  ++Time::fixedStepCount_;
  Time::inFixedStep_ = true;
  UpdatePass(Component::kFixedUpdateCall, [](Component* c) { c->FixedUpdate(); });
  RunHooks(EPhase::FixedStep);
  RoutineScheduler::ResumeFixed();
  // Cleared before the starts are flushed, so Start reads the frame's time and delta. Objects made
  // during this step are started here and can take part in the next one.
  Time::inFixedStep_ = false;
  FlushStarts();
}

void World::Frame(double realDeltaSeconds) {
  EnsureScenes();
  if (realDeltaSeconds < 0) realDeltaSeconds = 0;
  inFrame_ = true;
  ++Time::frameCount_;
  Time::unscaledDeltaTime_ = realDeltaSeconds;
  Time::unscaledTime_ += realDeltaSeconds;
  // The cap limits how many fixed steps a long frame can cause: at scale 1 a one-second hitch adds
  // only a third of a second of game time. It applies before the scale, and the unscaled clock
  // above still takes the full second.
  double scaled = std::min(realDeltaSeconds, Time::maximumDeltaTime_) * Time::timeScale_;
  Time::deltaTime_ = scaled;
  Time::time_ += scaled;

  RunHooks(EPhase::FrameStart);
  FlushStarts();
  // The fixed clock catches up with the frame's game time; a small tolerance keeps
  // frames of exactly one step from drifting by rounding.
  while (Time::fixedTime_ + Time::fixedDeltaTime_ <= Time::time_ + 1e-9) FixedStep();

  FlushStarts();
  UpdatePass(Component::kUpdateCall, [](Component* c) { c->Update(); });
  RoutineScheduler::ResumeFrame();
  UpdatePass(Component::kLateUpdateCall, [](Component* c) { c->LateUpdate(); });
  RunHooks(EPhase::Render);
  RoutineScheduler::ResumeEndOfFrame();
  // Comes after the last pass and the end-of-frame routines, so a target queued earlier in the
  // frame is not freed while they run.
  ProcessDestroys();
  inFrame_ = false;
  RunHooks(EPhase::FrameEnd);
  HeapPages::Follow();
}

void World::StepFixed(int count) {
  // Dividing by the scale cancels the multiplication in Frame: at scale 2 a 0.02 step needs 0.01
  // real seconds. The floor avoids dividing by zero.
  for (int i = 0; i < count; ++i) Frame(Time::fixedDeltaTime_ / std::max(Time::timeScale_, 1e-9));
}

void World::RunFor(double seconds, double frameSeconds) {
  // A part frame at the end is run in full: 0.05 seconds in frames of 0.02 makes three. The
  // tolerance stops rounding from adding one more, and frameSeconds must be above zero or the loop
  // never ends.
  for (double t = 0; t + 1e-9 < seconds; t += frameSeconds) Frame(frameSeconds);
}

void World::Quit() {
  quitting_ = true;
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; c && c->awoken_) c->OnApplicationQuit();
}

void World::Reset() {
  StructureVersion::Changed();
  // Raised while the objects are destroyed, so their callbacks run as they would during a quit,
  // and lowered again at the end.
  quitting_ = true;
  for (auto& scene : scenes_)
    while (!scene->roots_.empty()) DestroyNow(scene->roots_.back());
  RoutineScheduler::Clear();
  // Comes after the scene loop, so objects in a scene get their callbacks first; those outside any
  // scene are simply freed here.
  objects_.clear();
  components_.clear();
  // The counts are zeroed but the size is kept, because class numbers remain valid after a reset.
  // Hooks stay registered too.
  std::fill(liveByClass_.begin(), liveByClass_.end(), 0);
  ++classesAppeared_;
  updateList_.clear();
  pendingList_.clear();
  nextUpdateOrder_ = 1;
  compactWanted_ = false;
  startQueue_.clear();
  destroyQueue_.clear();
  delayedDestroys_.clear();
  scenes_.clear();
  creationStack_.clear();
  activeScene_ = persistentScene_ = templateScene_ = nullptr;
  deadComponents_ = 0;
  deadObjects = 0;
  quitting_ = false;
  Time::Reset();
}

}  // namespace engine

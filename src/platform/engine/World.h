// World: owns every object, runs the frame loop and the lifecycle rules.
//
// One frame: FrameStart hooks (input), pending Starts, as many fixed steps as the scaled time
// allows (FixedUpdate, FixedStep hooks by order: animators then physics, routines waiting for a
// fixed step), Update, routines, LateUpdate, Render hooks, end-of-frame routines, deferred
// destroys, scene loads, FrameEnd hooks.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

enum class EPhase { FrameStart, FixedStep, Render, FrameEnd };

class World {
 public:
  /// One frame of `realDeltaSeconds` on the virtual clock.
  static void Frame(double realDeltaSeconds);
  /// `count` frames each exactly one fixed step long (one fixed step per frame).
  static void StepFixed(int count = 1);
  /// Frames of `frameSeconds` until `seconds` of real time have passed.
  static void RunFor(double seconds, double frameSeconds = 1.0 / 60.0);

  /// Hooks let the other engine modules join the loop; lower order runs first.
  static int AddHook(EPhase phase, int order, std::function<void()> hook);
  static void RemoveHook(int id);

  /// With `true`, the frame's passes walk every component and check each at its turn instead of
  /// keeping a list of the active ones; both give the same calls (tests compare the two).
  static void SetWalkEveryComponent(bool walk) { walkEveryComponent_ = walk; }

  /// Destroys every object and scene, clears routines, resets time: a new run (tests).
  static void Reset();

  // [SECTION] Scenes
  static Scene* ActiveScene();
  static Scene* PersistentScene();
  static Scene* TemplateScene();
  /// Where new root objects go: the scene being built, else the active scene.
  static Scene* CreationScene();
  static void PushCreationScene(Scene* scene);
  static void PopCreationScene();
  static Scene* CreateScene(const std::string& path, int buildIndex, bool running);
  /// Starts a built scene: wakes and enables its objects in creation order.
  static void RunScene(Scene* scene);
  static void DestroyScene(Scene* scene);
  static void SetActiveScene(Scene* scene);

  // [SECTION] Finding
  /// Components of type T on objects of the running scenes (active only unless asked), creation order.
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    if (!MayHold<T>()) return out;
    for (Component* c : components_)
      if (c && IsClass<T>(c) && !c->IsDestroying() && IsFindable(c, includeInactive)) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    if (!MayHold<T>()) return nullptr;
    for (Component* c : components_)
      if (c && IsClass<T>(c) && !c->IsDestroying() && IsFindable(c, includeInactive)) return dynamic_cast<T*>(c);
    return nullptr;
  }
  /// Every object in creation order; destroyed ones leave null slots until the list is compacted.
  static const std::vector<std::unique_ptr<GameObject>>& Objects() { return objects_; }

  static bool isQuitting() { return quitting_; }
  /// True while a frame runs (scene loads asked for then wait for the frame's end).
  static bool InFrame() { return inFrame_; }
  /// Raises OnApplicationQuit on every live component and sets the quitting flag.
  static void Quit();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend GameObject* Instantiate(const GameObject*, Transform*, bool);
  friend GameObject* Instantiate(const GameObject*, const Vector3&, const Quaternion&, Transform*);
  friend void Destroy(GameObject*, float);
  friend void Destroy(Component*, float);
  friend void DestroyImmediate(GameObject*);
  friend void DestroyImmediate(Component*);
  friend void DontDestroyOnLoad(GameObject*);
  static void Place(GameObject* copy, Transform* parent);
  static void ActivatePlaced(GameObject* copy);
  static void QueueDestroy(Object* target, bool& destroying, float delay);
  static void QueueDestroy(GameObject* object, float delay);
  static void QueueDestroy(Component* component, float delay);
  static void MakePersistent(GameObject* root);

  static bool IsFindable(const Component* c, bool includeInactive);

  // A look-up that finds nothing costs no scan while no new class of component has appeared:
  // the world counts the registered components of each class, and every T remembers which
  // classes it has seen are (or are not) a T.
  template <class T>
  struct ClassVerdicts {
    static inline std::vector<uint8_t> verdict;  // by class number: 0 not known yet, 1 a T, 2 not a T
    static inline uint64_t noneSince = 0;        // classesAppeared_ when no class with components was a T
  };
  template <class T>
  static bool IsClass(Component* c) {
    auto& verdict = ClassVerdicts<T>::verdict;
    uint32_t k = c->classNumber_;
    if (k >= verdict.size()) verdict.resize(k + 1, 0);
    if (verdict[k] == 0) verdict[k] = dynamic_cast<T*>(c) ? 1 : 2;
    return verdict[k] == 1;
  }
  template <class T>
  static bool MayHold() {
    auto& cache = ClassVerdicts<T>::verdict;
    if (ClassVerdicts<T>::noneSince == classesAppeared_) return false;
    for (size_t k = 0; k < liveByClass_.size(); ++k)
      if (liveByClass_[k] && (k >= cache.size() || cache[k] != 2)) return true;
    ClassVerdicts<T>::noneSince = classesAppeared_;
    return false;
  }
  static uint32_t ClassNumber(const Component* component);
  static void Adopt(std::unique_ptr<GameObject> object, Scene* scene);
  static void Register(Component* component);
  static void Activate(GameObject* object);
  static void Deactivate(GameObject* object);
  static void ActivateComponent(Component* component);
  static void DeactivateComponent(Component* component);
  static void FlushStarts();
  static void DestroyNow(GameObject* object);
  static void DestroyComponentNow(Component* component);
  static void ReleaseSlot(Component* component);
  static void List(Component* component);
  static void RefreshUpdateList();
  template <class Call>
  static void UpdatePass(uint8_t frameCall, Call call);
  static void ProcessDestroys();
  static void SetSceneRecursive(GameObject* object, Scene* scene);
  static void RunHooks(EPhase phase);
  static void FixedStep();
  static GameObject* CloneTree(const GameObject* original);
  static void EnsureScenes();

  static std::vector<std::unique_ptr<GameObject>> objects_;
  static std::vector<Component*> components_;
  static std::vector<ObjectId> startQueue_;
  static std::vector<ObjectId> destroyQueue_;
  static std::vector<std::pair<ObjectId, double>> delayedDestroys_;
  static std::vector<std::unique_ptr<Scene>> scenes_;
  static std::vector<Scene*> creationStack_;
  static Scene* activeScene_;
  static Scene* persistentScene_;
  static Scene* templateScene_;
  static size_t deadComponents_;
  static std::vector<size_t> liveByClass_;  // registered components by class number
  static uint64_t classesAppeared_;         // changes when some class's count leaves zero
  // Components that may be active and enabled, in creation order; the frame's passes walk this
  // instead of every component, so pooled and inactive objects cost nothing per frame.
  // Entries carry the creation rank, so that merging in new entries reads no component, and
  // the component's frame calls, so that a pass skips the components it has nothing to call on
  // without reading them.
  struct ListEntry {
    uint64_t order;
    Component* component;
    uint8_t calls;
  };
  static std::vector<ListEntry> updateList_;
  static std::vector<Component*> pendingList_;  // listed since the last merge, unsorted
  static uint64_t nextUpdateOrder_;
  static bool passing_;
  static bool walkEveryComponent_;
  static bool compactWanted_;
  static bool quitting_;
  static bool inFrame_;
};

}  // namespace engine

// Component: behaviour attached to a GameObject, called by the frame loop.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// Declares the copy and type name every component needs; put it first in the class body.
#define ENGINE_COMPONENT(Type)                                                                     \
 public:                                                                                          \
  std::unique_ptr<::engine::Component> Clone() const override { return std::make_unique<Type>(*this); } \
  const char* TypeName() const override { return #Type; }                                        \
  uint8_t FrameCalls() const override { return ::engine::FrameCallsOf<Type>(); }                \
                                                                                                  \
 private:

class Component : public Object {
 public:
  Component() = default;
  /// A copy keeps the fields and the enabled flag; it has not woken, started or been enabled yet.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual const char* TypeName() const = 0;
  /// Which of FixedUpdate, Update and LateUpdate the class declares (EFrameCall bits): the frame
  /// loop calls only those. ENGINE_COMPONENT fills it in; a class without it gets them all.
  virtual uint8_t FrameCalls() const { return kEveryFrameCall; }

  enum EFrameCall : uint8_t {
    kFixedUpdateCall = 1,
    kUpdateCall = 2,
    kLateUpdateCall = 4,
    kEveryFrameCall = 7,
  };

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return enabled_ && ownerActive_ && !destroying_; }
  bool IsAwake() const { return awoken_; }
  bool IsStarted() const { return started_; }
  /// Pending a deferred destroy.
  bool IsDestroying() const { return destroying_; }

  // [SECTION] Lifecycle, overridden by behaviours
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnApplicationQuit() {}

  // [SECTION] Routines
  /// Runs the routine to its first wait; refused (and logged) on an inactive object.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle handle) const { return RoutineScheduler::IsRunning(handle); }
  /// Calls `action` after `seconds` of game time, unless the object is deactivated first.
  RoutineHandle Invoke(std::function<void()> action, float seconds);
  /// Calls `action` after `delay`, then every `repeat` seconds.
  RoutineHandle InvokeRepeating(std::function<void()> action, float delay, float repeat);

  // [SECTION] Look-ups on the owner
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool ownerActive_ = false;  // the owner's activeInHierarchy, kept here so the frame's passes need not read the owner
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  size_t updateSlot_ = 0;  // place in the world's list of every component, which is in creation order
  // The per-frame list holds only components that may be active and enabled, in creation order.
  uint64_t updateOrder_ = 0;  // creation rank, the list's sort key
  size_t listSlot_ = 0;
  uint8_t listState_ = 0;  // 0 off the list, 1 in the sorted list, 2 waiting to be merged in
  static constexpr uint8_t kFrameCallsUnknown = 0xFF;
  uint8_t frameCalls_ = kFrameCallsUnknown;  // FrameCalls(), asked when first listed
  uint32_t classNumber_ = 0;  // the world's number for the component's class, given when registered
};

// Whether a class (or a base below Component) declares the callback: only then does &T::Name
// name another class's member. An overloaded or inaccessible name counts as declared.
#define ENGINE_INHERITS_FRAME_CALL(T, Name) \
  requires { requires std::is_same_v<decltype(&T::Name), void (::engine::Component::*)()>; }

template <class T>
constexpr uint8_t FrameCallsOf() {
  uint8_t calls = 0;
  if constexpr (!ENGINE_INHERITS_FRAME_CALL(T, FixedUpdate)) calls |= Component::kFixedUpdateCall;
  if constexpr (!ENGINE_INHERITS_FRAME_CALL(T, Update)) calls |= Component::kUpdateCall;
  if constexpr (!ENGINE_INHERITS_FRAME_CALL(T, LateUpdate)) calls |= Component::kLateUpdateCall;
  return calls;
}

}  // namespace engine

// Ref<T>: a handle to an object that reads as null once the object is destroyed.
#pragma once
#include <type_traits>

#include "platform/engine/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->GetId() : ObjectId{}) {}
  /// Copies made while a tree is deep-copied point at the copy of their target.
  Ref(const Ref& other) : id_(RemapForClone(other.id_)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  Ref& operator=(const Ref& other) {
    id_ = other.id_;
    return *this;
  }

  T* Get() const {
    Object* object = ObjectRegistry::Resolve(id_);
    return object ? static_cast<T*>(object) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  ObjectId GetId() const { return id_; }

 private:
  ObjectId id_;
};

// Exact-type comparisons, so they win over comparing through the pointer conversion.
template <class T>
bool operator==(const Ref<T>& a, const Ref<T>& b) {
  return a.Get() == b.Get();
}
template <class T>
bool operator==(const Ref<T>& a, const T* b) {
  return a.Get() == b;
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
  return a.Get() == nullptr;
}

}  // namespace engine

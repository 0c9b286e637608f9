// Object: the base of everything that lives in the scene graph and can be referred to by handle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Slot index plus generation: a destroyed object's id never resolves again.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsValid() const { return generation != 0; }
  bool operator==(const ObjectId&) const = default;
};

class Object;

/// The table behind every handle. Slots are reused with a new generation.
class ObjectRegistry {
 public:
  static ObjectId Allocate(Object* object);
  static ObjectId Reserve();
  static void Bind(ObjectId id, Object* object);
  static void Release(ObjectId id);
  static Object* Resolve(ObjectId id) {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static size_t LiveCount() { return slots_.size() - freeSlots_.size() - 1; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot> slots_;
  static std::vector<uint32_t> freeSlots_;
};

/// During a deep copy, maps the ids of the source tree to the ids reserved for the copies,
/// so that copied handles pointing inside the tree point at the copies.
class CloneScope {
 public:
  CloneScope();
  ~CloneScope();
  CloneScope(const CloneScope&) = delete;
  CloneScope& operator=(const CloneScope&) = delete;
  void Map(ObjectId from, ObjectId to);
  ObjectId Lookup(ObjectId from) const;
  static const CloneScope* Current() { return current_; }

 private:
  std::vector<std::pair<ObjectId, ObjectId>> pairs_;  // sorted by source index after Seal
  const CloneScope* previous_;
  static thread_local const CloneScope* current_;
};

class Object {
 public:
  Object() : id_(ObjectRegistry::Allocate(this)) {}
  /// A copy takes the id reserved for it by the active clone scope, or a fresh one.
  Object(const Object& other);
  Object& operator=(const Object&) { return *this; }  // identity is never assigned
  virtual ~Object() { ObjectRegistry::Release(id_); }

  ObjectId GetId() const { return id_; }
  int GetInstanceID() const { return static_cast<int>(id_.index); }

 private:
  ObjectId id_;
};

/// Remaps an id through the active clone scope (identity outside a copy).
inline ObjectId RemapForClone(ObjectId id) {
  const CloneScope* scope = CloneScope::Current();
  return scope ? scope->Lookup(id) : id;
}

}  // namespace engine

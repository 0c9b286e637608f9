// The handle table and the id remapping used by deep copies.
#include "platform/engine/Object.h"

#include <algorithm>

namespace engine {

// Issues the ids that handles resolve and lets a copied object claim an id set aside for it.
// Reserve and CloneScope::Map have to run before the copying, because the copy constructor looks
// its source up in the thread's current scope and binds itself to the mapped id. Scopes nest like
// a stack, each restoring the one before it.
std::vector<ObjectRegistry::Slot> ObjectRegistry::slots_(1);  // slot 0 is never used
std::vector<uint32_t> ObjectRegistry::freeSlots_;
thread_local const CloneScope* CloneScope::current_ = nullptr;

ObjectId ObjectRegistry::Reserve() { return Allocate(nullptr); }

ObjectId ObjectRegistry::Allocate(Object* object) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

// A stale id is ignored, so a slot released and reused since the reservation keeps its new object.
void ObjectRegistry::Bind(ObjectId id, Object* object) {
  if (id.index < slots_.size() && slots_[id.index].generation == id.generation) slots_[id.index].object = object;
}

void ObjectRegistry::Release(ObjectId id) {
  if (id.index == 0 || id.index >= slots_.size()) return;
  Slot& slot = slots_[id.index];
  if (slot.generation != id.generation) return;
  slot.object = nullptr;
  // Bumping the generation cuts off old handles: after {5, 1} is released, slot 5 holds generation
  // 2. Zero is skipped on wrap-around because it marks an invalid id.
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(id.index);
}

CloneScope::CloneScope() : previous_(current_) { current_ = this; }
CloneScope::~CloneScope() { current_ = previous_; }

void CloneScope::Map(ObjectId from, ObjectId to) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from.index,
                             [](const auto& p, uint32_t index) { return p.first.index < index; });
  pairs_.insert(it, {from, to});
}

ObjectId CloneScope::Lookup(ObjectId from) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from.index,
                             [](const auto& p, uint32_t index) { return p.first.index < index; });
  if (it != pairs_.end() && it->first == from) return it->second;
  return from;
}

Object::Object(const Object& other) {
  const CloneScope* scope = CloneScope::Current();
  ObjectId reserved = scope ? scope->Lookup(other.id_) : ObjectId{};
  // Lookup returns its argument when nothing is mapped, so an equal id means no reservation; using
  // it would take over the source's slot.
  if (reserved.IsValid() && !(reserved == other.id_)) {
    id_ = reserved;
    ObjectRegistry::Bind(id_, this);
  } else {
    id_ = ObjectRegistry::Allocate(this);
  }
}

}  // namespace engine

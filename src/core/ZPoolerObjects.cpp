// ZPoolerObjects.
#include "core/ZPoolerObjects.h"

#include <algorithm>
#include <functional>

namespace spacetd {

ZPoolerObjects::ZPoolerObjects(engine::GameObject* pooledObject, int pooledAmount) : pooledObject_(pooledObject) {
  for (int i = 0; i < pooledAmount; ++i)
    if (engine::GameObject* copy = MakeCopy()) Keep(copy);
}

// The copies stay alive here; only their listener is cleared, so a later deactivation does not
// call a pool that is gone.
ZPoolerObjects::~ZPoolerObjects() {
  for (const auto& entry : list_)
    if (engine::GameObject* copy = entry.Get()) copy->SetDeactivationListener(nullptr, 0);
}

// The index given to the listener is the copy's place in both list_ and inHeap_, so the two must
// grow together and single entries must not be erased.
void ZPoolerObjects::Keep(engine::GameObject* copy) {
  size_t index = list_.size();
  list_.push_back(copy);
  inHeap_.push_back(false);
  copy->SetDeactivationListener(this, index);
  // MakeCopy deactivates the copy before the listener is attached, so no call reports it as free
  // and it is marked here.
  if (!copy->activeSelf()) MarkFree(index);
}

void ZPoolerObjects::MarkFree(size_t index) {
  // The flag keeps each place in the heap at most once, even when a copy is deactivated again
  // before its old entry was dropped.
  if (index >= inHeap_.size() || inHeap_[index]) return;
  inHeap_[index] = true;
  maybeFree_.push_back(index);
  std::push_heap(maybeFree_.begin(), maybeFree_.end(), std::greater<>());
}

void ZPoolerObjects::OnDeactivated(engine::GameObject* object, size_t index) {
  if (index < list_.size() && list_[index].Get() == object) MarkFree(index);
}

engine::GameObject* ZPoolerObjects::MakeCopy() const {
  engine::GameObject* source = pooledObject_.Get();
  if (!source) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source);
  if (copy->activeSelf()) copy->SetActive(false);
  return copy;
}

// The copy found is only looked at, not taken off the heap. Until the caller activates it, the
// next call returns the same one; once active, its entry is dropped when it next comes up, and its
// deactivation marks it again.
engine::GameObject* ZPoolerObjects::GetPooledObject(engine::GameObject* excludePooledObject) {
  // The first free copy in list order: the smallest free place.
  size_t skipped = list_.size();
  engine::GameObject* found = nullptr;
  while (!maybeFree_.empty()) {
    size_t index = maybeFree_.front();
    engine::GameObject* copy = list_[index].Get();
    bool free = copy && !copy->activeSelf() && !copy->IsDestroying();
    if (free && copy != excludePooledObject) {
      found = copy;
      break;
    }
    std::pop_heap(maybeFree_.begin(), maybeFree_.end(), std::greater<>());
    maybeFree_.pop_back();
    // Only one copy can be excluded and each place is in the heap once, so a single variable is
    // enough. Its inHeap_ flag stays true because it returns to the heap.
    if (free)
      skipped = index;  // the excluded copy stays free; it goes back below
    else
      inHeap_[index] = false;
  }
  // Putting it back inside the loop would bring it straight to the front again and the loop would
  // not end.
  if (skipped < list_.size()) {
    maybeFree_.push_back(skipped);
    std::push_heap(maybeFree_.begin(), maybeFree_.end(), std::greater<>());
  }
  if (found) return found;
  engine::GameObject* copy = MakeCopy();
  if (copy) Keep(copy);
  return copy;
}

engine::GameObject* ZPoolerObjects::GetNewObject() const { return MakeCopy(); }

void ZPoolerObjects::Clear() {
  for (const auto& entry : list_)
    if (engine::GameObject* copy = entry.Get()) {
      // The listener goes first, so the destruction cannot report a place in lists that are being
      // emptied.
      copy->SetDeactivationListener(nullptr, 0);
      engine::Destroy(copy);
    }
  list_.clear();
  maybeFree_.clear();
  inHeap_.clear();
}

void ZPoolerObjects::OnDestroy(float delay) {
  for (const auto& entry : list_)
    if (engine::GameObject* copy = entry.Get()) engine::Destroy(copy, delay);
}

}  // namespace spacetd

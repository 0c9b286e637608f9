// ZPoolerObjects.
#include "core/ZPoolerObjects.h"

namespace spacetd {

ZPoolerObjects::ZPoolerObjects(engine::GameObject* pooledObject, int pooledAmount) : pooledObject_(pooledObject) {
  for (int i = 0; i < pooledAmount; ++i)
    if (engine::GameObject* copy = MakeCopy()) list_.push_back(copy);
}

engine::GameObject* ZPoolerObjects::MakeCopy() const {
  engine::GameObject* source = pooledObject_.Get();
  if (!source) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source);
  if (copy->activeSelf()) copy->SetActive(false);
  return copy;
}

engine::GameObject* ZPoolerObjects::GetPooledObject(engine::GameObject* excludePooledObject) {
  for (const auto& entry : list_) {
    engine::GameObject* copy = entry.Get();
    if (copy && copy != excludePooledObject && !copy->activeSelf() && !copy->IsDestroying()) return copy;
  }
  engine::GameObject* copy = MakeCopy();
  if (copy) list_.push_back(copy);
  return copy;
}

engine::GameObject* ZPoolerObjects::GetNewObject() const { return MakeCopy(); }

void ZPoolerObjects::Clear() {
  for (const auto& entry : list_)
    if (engine::GameObject* copy = entry.Get()) engine::Destroy(copy);
  list_.clear();
}

void ZPoolerObjects::OnDestroy(float delay) {
  for (const auto& entry : list_)
    if (engine::GameObject* copy = entry.Get()) engine::Destroy(copy, delay);
}

}  // namespace spacetd

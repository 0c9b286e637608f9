// SfxManager.
#include "core/SfxManager.h"

namespace spacetd {

// Keeps one pool per template and hands out plain pointers to pools it owns. GetPool creates an
// entry on first request, Clear empties pools but keeps their entries, and DestroyPool ends an
// entry for good.
engine::Ref<SfxManager> SfxManager::instance_;

SfxManager* SfxManager::GetInstance() {
  if (SfxManager* existing = instance_.Get()) return existing;
  engine::GameObject* holder = engine::GameObject::Create("SfxManager");
  instance_ = holder->AddComponent<SfxManager>();
  return instance_.Get();
}

// A registry placed in the scene takes over from one made on demand.
void SfxManager::Awake() { instance_ = this; }

void SfxManager::OnDestroy() {
  // Another registry may have taken over in Awake, so the pointer is dropped only if it still
  // names this one.
  if (instance_.Get() == this) instance_ = nullptr;
  for (SfxItem& item : listItems_)
    if (item.pooler) item.pooler->OnDestroy(0);
}

ZPoolerObjects* SfxManager::GetPool(engine::GameObject* templateObject, int amount, bool canClear) {
  if (!templateObject) return nullptr;
  for (SfxItem& item : listItems_)
    if (item.templateObject.Get() == templateObject) return item.pooler.get();
  SfxItem item;
  item.templateObject = templateObject;
  item.pooler = std::make_unique<ZPoolerObjects>(templateObject, amount);
  item.canClear = canClear;
  listItems_.push_back(std::move(item));
  // The pool lives on the heap behind its unique_ptr, so this pointer stays valid when the vector
  // grows or other entries are erased; DestroyPool for this template ends it.
  return listItems_.back().pooler.get();
}

void SfxManager::Clear() {
  for (SfxItem& item : listItems_)
    if (item.canClear) item.pooler->Clear();
}

void SfxManager::DestroyPool(engine::GameObject* templateObject) {
  for (auto it = listItems_.begin(); it != listItems_.end(); ++it) {
    if (it->templateObject.Get() != templateObject) continue;
    it->pooler->Clear();
    if (templateObject) engine::Destroy(templateObject);
    // Erasing invalidates the iterator, so the loop must end here.
    listItems_.erase(it);
    return;
  }
}

}  // namespace spacetd

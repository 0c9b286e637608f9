// ZPoolerObjects: inactive copies of one template, handed out and taken back by deactivation.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

/// The pool owns its copies. A copy is free while it is inactive; the caller activates what it
/// takes and deactivates it to give it back. The pool never refuses: it grows when nothing is
/// free. It is an engine object so that users hold it by handle and see it vanish with its owner.
class ZPoolerObjects : public engine::Object, engine::GameObject::DeactivationListener {
 public:
  ZPoolerObjects(engine::GameObject* pooledObject, int pooledAmount);
  ~ZPoolerObjects() override;
  ZPoolerObjects(const ZPoolerObjects&) = delete;
  ZPoolerObjects& operator=(const ZPoolerObjects&) = delete;

  /// The first free copy that still exists and is not `excludePooledObject`, or a new one.
  engine::GameObject* GetPooledObject(engine::GameObject* excludePooledObject = nullptr);
  /// A new inactive copy that the pool does not keep (the caller owns it).
  engine::GameObject* GetNewObject() const;
  /// Destroys every copy at once and forgets them.
  void Clear();
  /// Destroys every copy after `delay` seconds; the list keeps its soon dead entries.
  void OnDestroy(float delay);

  engine::GameObject* PooledObject() const { return pooledObject_.Get(); }
  void SetPooledObject(engine::GameObject* pooledObject) { pooledObject_ = pooledObject; }
  const std::vector<engine::Ref<engine::GameObject>>& list() const { return list_; }

 private:
  engine::GameObject* MakeCopy() const;
  void Keep(engine::GameObject* copy);
  void MarkFree(size_t index);
  void OnDeactivated(engine::GameObject* object, size_t index) override;

  engine::Ref<engine::GameObject> pooledObject_;
  std::vector<engine::Ref<engine::GameObject>> list_;
  // Places in list_ that may be free, smallest first (a min-heap), so the first free copy is
  // found without walking the list. Every free copy's place is in it; places whose copy has been
  // taken or destroyed since are dropped when they come up.
  std::vector<size_t> maybeFree_;
  std::vector<bool> inHeap_;
};

}  // namespace spacetd

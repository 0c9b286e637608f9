// SfxManager: the scene's registry of pools keyed by template, so every weapon and effect that
// uses the same template shares one pool.
#pragma once
#include <vector>

#include "core/SfxItem.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class SfxManager : public engine::Component {
  ENGINE_COMPONENT(SfxManager)
 public:
  SfxManager() = default;
  /// A copy of the registry starts empty: the pools belong to the original.
  SfxManager(const SfxManager& other) : engine::Component(other) {}

  static SfxManager* Instance() { return instance_.Get(); }
  /// The registry, made on a new "SfxManager" object when the scene has none.
  static SfxManager* GetInstance();

  /// The pool of `templateObject`, made with `amount` copies on first use. For a template
  /// registered before, `amount` and `canClear` are ignored: the first registration decides.
  /// Null only for a null template.
  ZPoolerObjects* GetPool(engine::GameObject* templateObject, int amount, bool canClear);
  /// Empties every pool registered as clearable; the entries stay and refill on demand.
  void Clear();
  /// Empties the template's pool, destroys the template itself and forgets the entry.
  void DestroyPool(engine::GameObject* templateObject);

  const std::vector<SfxItem>& listItems() const { return listItems_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<SfxItem> listItems_;
  static engine::Ref<SfxManager> instance_;
};

}  // namespace spacetd

// The single-player battle's hub as the lower layers reach it.
#include "core/BattleHub.h"

#include "platform/engine/World.h"
#include "platform/ui/UIRaycaster.h"

namespace spacetd {

bool BattleHub::IsPointerOverUIObject(const engine::Vector2& screenPosition) {
  return engine::UIRaycaster::Raycast(screenPosition).isValid();
}

BattleHub* BattleHub::FindHub() {
  BattleHub* hub = instance_.Get();
  if (!hub) {
    hub = engine::World::FindObjectOfType<BattleHub>(true);
    if (!hub) return nullptr;
    instance_ = hub;
  }
  hub->Init();
  return hub;
}

}  // namespace spacetd

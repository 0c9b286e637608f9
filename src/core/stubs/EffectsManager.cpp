// The warp portals' stand-in.
#include "core/stubs/EffectsManager.h"

#include "platform/engine/World.h"

namespace spacetd {

void WarpTime::CloseWarp() {
  // Timed portals are left to their own delayed destruction. Clearing the flag also keeps a second
  // call from counting the same portal twice.
  if (!infinite) return;
  infinite = false;
  if (EffectsManager* manager = EffectsManager::GetInstance()) ++manager->closedPortals;
  engine::Destroy(gameObject());
}

EffectsManager* EffectsManager::GetInstance() {
  // Falls back from the registered manager to one found in the scene, then to a new object, so
  // callers get a manager even before any Awake has run.
  if (EffectsManager* registered = instance_.Get()) return registered;
  EffectsManager* found = engine::World::FindObjectOfType<EffectsManager>();
  if (!found) found = engine::GameObject::Create("EffectsManager")->AddComponent<EffectsManager>();
  instance_ = found;
  return found;
}

void EffectsManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    // A duplicate takes its whole object with it, including other components there.
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void EffectsManager::OnDestroy() {
  // A duplicate being destroyed must not clear the registration of the manager in use.
  if (instance_.Get() == this) instance_ = nullptr;
}

WarpTime* EffectsManager::MakePortal(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                     const engine::Color& color) {
  engine::GameObject* portal = engine::GameObject::Create("WarpPortal");
  portal->transform().SetPositionAndRotation(position, rotation);
  portal->transform().SetLocalScale(engine::Vector3(size));
  auto* timing = portal->AddComponent<WarpTime>();
  timing->color = color;
  // Returned with infinite still false; the caller decides how the portal ends.
  return timing;
}

void EffectsManager::WarpEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                float warpTime, const engine::Color& color) {
  WarpTime* portal = MakePortal(position, rotation, size, color);
  portal->warpTime = warpTime;
  ++timedPortals;
  // Ends without CloseWarp, so timed portals don't count in closedPortals.
  engine::Destroy(portal->gameObject(), warpTime);
}

WarpTime* EffectsManager::OpenWarp(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                   const engine::Color& color) {
  WarpTime* portal = MakePortal(position, rotation, size, color);
  // Without this flag CloseWarp would return early and the portal would stay.
  portal->infinite = true;
  ++openedPortals;
  return portal;
}

}  // namespace spacetd

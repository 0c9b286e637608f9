// EffectsManager.
#include "enemies/EffectsManager.h"

#include "platform/engine/World.h"

namespace spacetd {

// Hands out pooled portals and pop-ups through one shared instance. WarpEffect and OpenWarp both
// go through TakePortal, which builds the pools on first need, then places, scales and colours a
// portal that is still off. The caller adds the timing and switches it on last, so whatever runs
// on enabling sees finished values. Copies take over the two templates but neither pools nor
// counters.
EffectsManager::EffectsManager(const EffectsManager& other)
    : engine::Component(other), warpEffect(other.warpEffect), popupShipEffect(other.popupShipEffect) {}

EffectsManager* EffectsManager::GetInstance() {
  if (EffectsManager* registered = instance_.Get()) return registered;
  EffectsManager* found = engine::World::FindObjectOfType<EffectsManager>();
  if (!found) found = engine::GameObject::Create("EffectsManager")->AddComponent<EffectsManager>();
  instance_ = found;
  return found;
}

void EffectsManager::Awake() {
  // A second manager removes its whole object, not just this component, so nothing else should
  // live on that object.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  // The pools are made on first use, so that the templates may be given after the component.
  instance_ = this;
}

void EffectsManager::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here, and it must not clear the reference to
  // the manager that stays.
  if (instance_.Get() == this) instance_ = nullptr;
  if (warpPooler_) warpPooler_->Clear();
  if (popupShipPooler_) popupShipPooler_->Clear();
  // Set only when Setup made the portal template itself; a template given from outside is left
  // alone.
  if (engine::GameObject* bare = bareTemplate_.Get()) engine::Destroy(bare);
}

void EffectsManager::Setup() {
  // Both templates are read once. One assigned after the first portal or pop-up request is not
  // picked up.
  if (initiated_) return;
  initiated_ = true;
  engine::GameObject* portal = warpEffect.Get();
  if (!portal) {
    portal = engine::GameObject::Create("WarpPortal");
    portal->SetActive(false);
    portal->AddComponent<WarpTime>();
    bareTemplate_ = portal;
  }
  warpPooler_ = std::make_unique<ZPoolerObjects>(portal, 1);
  if (engine::GameObject* popup = popupShipEffect.Get()) popupShipPooler_ = std::make_unique<ZPoolerObjects>(popup, 1);
}

WarpTime* EffectsManager::TakePortal(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                     const engine::Color& color) {
  Setup();
  engine::GameObject* portal = warpPooler_->GetPooledObject();
  portal->transform().SetPositionAndRotation(position, rotation);
  portal->transform().SetLocalScale(engine::Vector3(size));
  WarpTime* timing = portal->GetOrAddComponent<WarpTime>();
  timing->SetWarpColor(color);
  return timing;
}

void EffectsManager::WarpEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                float warpTime, const engine::Color& color) {
  WarpTime* portal = TakePortal(position, rotation, size, color);
  portal->warpTime = warpTime;
  // A reused portal may still hold the values of its last use, so both timing fields are written
  // each time.
  portal->infinite = false;
  ++timedPortals;
  portal->gameObject()->SetActive(true);
}

WarpTime* EffectsManager::OpenWarp(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                                   const engine::Color& color) {
  WarpTime* portal = TakePortal(position, rotation, size, color);
  portal->OpenWarp();
  ++openedPortals;
  portal->gameObject()->SetActive(true);
  return portal;
}

void EffectsManager::PopupShipEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float scale) {
  Setup();
  if (!popupShipPooler_) return;
  engine::GameObject* popup = popupShipPooler_->GetPooledObject();
  popup->transform().SetPositionAndRotation(position, rotation);
  popup->transform().SetLocalScale(engine::Vector3(scale));
  popup->SetActive(true);
}

}  // namespace spacetd

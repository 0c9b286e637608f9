// WormShip.
#include "enemies/WormShip.h"

#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

// Runs the glow of struck body cells and the worm's scare health. Awake makes one glow item per
// collider, in the same order, so AddDamage can use the index of the struck collider to restart
// the right glow. A routine samples the items every 0.1 seconds, and the material is written only
// when the value differs from the last one. OnEnable clears the glows and starts that routine
// again.
void WormCellGlow::Refresh(float now) {
  newValue = GlowAt(now);
  if (newValue == value) return;
  value = newValue;
  if (material) material->SetFloat(propId, value);
}

void WormShip::Awake() {
  FlockShip::Awake();
  propId = engine::Shader::PropertyToID("_HeatPower");
  delayId = engine::Shader::PropertyToID("_AnimDelay");
  listItems.clear();
  for (size_t i = 0; i < listCollider.size(); ++i) {
    WormCellGlow item;
    item.propId = propId;
    item.flashDelay = flashDelay;
    item.flashFade = flashFade;
    item.totalDelay = flashDelay + flashFade;
    if (engine::Collider* collider = listCollider[i].Get()) {
      auto* renderer = collider->GetComponent<engine::MeshRenderer>();
      if (!renderer) renderer = collider->GetComponentInChildren<engine::MeshRenderer>(true);
      if (renderer) {
        item.renderer = renderer;
        item.material = renderer->material();
        item.material->SetFloat(delayId, animationDelay * static_cast<float>(i));
      }
    }
    // An item is added even without a collider or renderer, or later indices would no longer match
    // listCollider.
    listItems.push_back(std::move(item));
  }
}

void WormShip::UpdateWithLvl() {
  FlockShip::UpdateWithLvl();
  healthValue = wormHealth.GetCurrentValue(currentLevel);
}

void WormShip::OnEnable() {
  FlockShip::OnEnable();
  index = -1;
  for (WormCellGlow& item : listItems) {
    if (engine::MeshRenderer* renderer = item.renderer.Get()) renderer->SetEnabled(true);
    // Times of -1 lie in the past, so GlowAt gives 0 until the first hit.
    item.timeDelay = item.timeFade = -1;
    item.value = item.newValue = 0;
    if (item.material) item.material->SetFloat(propId, 0);
  }
  StartRoutine(GlowRoutine());
}

engine::Routine WormShip::GlowRoutine() {
  for (;;) {
    co_await engine::Wait::Seconds(0.1f);
    const float now = engine::Time::time();
    for (WormCellGlow& item : listItems) item.Refresh(now);
  }
}

bool WormShip::CheckRaycast() {
  engine::Transform* mouth = raycaster.Get();
  if (!mouth) mouth = transform();
  return engine::Physics::Raycast(mouth->position(), mouth->forward(), hit, raycastDistance, raycastMask,
                                  engine::QueryTriggerInteraction::Ignore);
}

// A null or unknown collider lights no cell, yet its damage still counts against both the scare
// health and the hull.
bool WormShip::AddDamage(EOwner damageOwner, EDamageType damageType, float dmg, engine::Collider* collider) {
  for (size_t i = 0; collider && i < listCollider.size() && i < listItems.size(); ++i)
    if (listCollider[i].Get() == collider) {
      index = static_cast<int>(i);
      listItems[i].Hitted(engine::Time::time());
      break;
    }
  healthValue -= dmg;
  if (healthValue <= 0 && !Scared) Scared = true;
  return FlockShip::AddDamage(damageOwner, damageType, dmg, nullptr);
}

}  // namespace spacetd

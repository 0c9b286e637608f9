// BattleEffects: the effect services of the battle scenes: the explosion pools, the warp portals,
// the dissolve copies, the instanced mesh drawers and the level's scenery (stars and lightning).
#include "scenes/BattleEffects.h"

#include "enemies/DissolveManager.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EffectsManager.h"
#include "enemies/LevelScenery.h"
#include "enemies/MeshManager.h"
#include "enemies/ZBoozinga.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

void BuildExplosions(engine::GameObject* services) {
  services->SetTag(ZBoozinga::kTag);
  EffectTemplates::FillExplosions(*services->GetOrAddComponent<ZBoozinga>());
  EffectTemplates::FillPortals(*services->GetOrAddComponent<EffectsManager>());
  EffectTemplates::FillDissolves(*services->GetOrAddComponent<DissolveManager>());
  services->GetOrAddComponent<MeshManager>();
  // The stars drift toward the station, as if the battle flew through them.
  engine::GameObject* scenery = engine::GameObject::Create("SpaceScenery");
  scenery->transform().SetRotation(engine::Quat::Euler(0, 180, 0));
  scenery->AddComponent<LevelScenery>();
}

}  // namespace spacetd

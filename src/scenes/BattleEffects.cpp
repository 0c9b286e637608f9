// BattleEffects: placeholder explosion templates, one small model per kind.
#include "scenes/BattleEffects.h"

#include <string>

#include <nlohmann/json.hpp>

#include "core/ZPoolLifeTime.h"
#include "enemies/ZBoozinga.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ModelLibrary.h"

namespace spacetd {

namespace {

engine::GameObject* MakeEffect(const std::string& name, const char* color, float life) {
  engine::GameObject* root = engine::GameObject::Create(name);
  root->SetActive(false);
  root->AddComponent<ZPoolLifeTime>()->lifeTime = life;
  nlohmann::json parts = nlohmann::json::array(
      {{{"name", "Fire"}, {"mesh", "Icosphere"}, {"color", color}, {"castShadows", false}}});
  if (engine::ModelLibrary::Register("Effect." + name, nlohmann::json{{"parts", parts}}))
    engine::ModelLibrary::Build("Effect." + name, root);
  return root;
}

}  // namespace

void BuildExplosions(engine::GameObject* services) {
  services->SetTag(ZBoozinga::kTag);
  auto* booms = services->AddComponent<ZBoozinga>();
  booms->smallExplosion = MakeEffect("SmallBoom", "#FFB347", 0.5f);
  booms->smallSpikes = MakeEffect("SpikesBoom", "#FF6A3D", 0.4f);
  booms->smallSparkles = MakeEffect("SmallSparkles", "#FFF2A8", 0.3f);
  booms->bigExplosion = MakeEffect("BigBoom", "#FF8A2A", 1.0f);
  booms->bossExplosion = MakeEffect("BossBoom", "#FFD0A0", 1.5f);
  booms->bigSparkles = MakeEffect("BigSparkles", "#FFFFFF", 0.8f);
}

}  // namespace spacetd

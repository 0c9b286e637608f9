// LevelScenery.
#include "enemies/LevelScenery.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/CampaignProgress.h"
#include "enemies/IonLighting.h"
#include "enemies/StarField.h"
#include "platform/engine/Log.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

nlohmann::json SettingsOf(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "Scenery/Level%02d", index + 1);
  for (const std::string& path : {std::string(name), std::string("Scenery/Default")}) {
    try {
      if (auto json = engine::Resources::LoadJson(path)) return *json;
    } catch (const std::exception& error) {
      engine::Log::Warning(path + ": " + error.what());
    }
  }
  return nlohmann::json::object();
}

}  // namespace

void LevelScenery::Start() {
  engine::GameObject* holder = engine::GameObject::Create("StarField");
  // The field travels with the camera, so the player always sits inside it.
  if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera"))
    holder->transform().SetParent(&camera->transform(), false);
  auto* ps = holder->AddComponent<engine::ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.looping = true;
  ps->main.simulationSpace = engine::EParticleSimulationSpace::World;
  ps->emission.enabled = false;
  ps->renderer.renderMode = engine::EParticleRenderMode::Billboard;
  auto* field = holder->AddComponent<StarField>();
  field->ps = ps;
  field->direction = transform();
  stars_ = field;
  lightning_ = gameObject()->GetOrAddComponent<IonLighting>();
  Apply(CampaignProgress::levelIndex);
}

void LevelScenery::Update() {
  if (CampaignProgress::levelIndex != shownLevel_) Apply(CampaignProgress::levelIndex);
}

void LevelScenery::Apply(int index) {
  shownLevel_ = index;
  const nlohmann::json settings = SettingsOf(index);
  const nlohmann::json stars = settings.value("stars", nlohmann::json::object());
  if (StarField* field = stars_.Get()) {
    field->starsMax = stars.value("count", 300);
    field->starSize = stars.value("size", 0.5f);
    field->starDistance = stars.value("distance", 200.0f);
    field->starClipDistance = stars.value("clipDistance", 0.0f);
    field->moveSpeed = stars.value("drift", 0.0f);
    field->SetPoints({});
    field->Start();
    if (engine::ParticleSystem* ps = field->ps.Get()) {
      ps->main.maxParticles = field->starsMax;
      engine::Color tint = engine::Color::white;
      engine::Color::FromHex(stars.value("color", std::string("#FFFFFF")), tint);
      if (!ps->renderer.material) ps->renderer.material = engine::Material::Create("Particles/Additive", "Stars");
      ps->renderer.material->SetColor(tint);
    }
  }
  const nlohmann::json flashes = settings.value("lightning", nlohmann::json::object());
  if (IonLighting* lightning = lightning_.Get()) {
    lightning->minLightingTime = flashes.value("minTime", 1.0f);
    lightning->maxLightingTime = flashes.value("maxTime", 2.0f);
    lightning->minLightingDelay = flashes.value("minDelay", 15.0f);
    lightning->maxLightingDelay = flashes.value("maxDelay", 30.0f);
    lightning->maxSkyboxExposure = flashes.value("maxExposure", 2.0f);
    lightning->exposureCurve = engine::AnimationCurve({{0, 0, 0, 0}, {0.15f, 1, 0, 0}, {0.5f, 0.4f, 0, 0}, {0.7f, 1, 0, 0}, {1, 0, 0, 0}});
  }
}

}  // namespace spacetd

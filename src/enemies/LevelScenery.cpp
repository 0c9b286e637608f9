// LevelScenery.
#include "enemies/LevelScenery.h"

#include <algorithm>
#include <cstdio>

#include "core/CampaignProgress.h"
#include "enemies/IonLighting.h"
#include "enemies/StarField.h"
#include "platform/engine/Log.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// The level's own scenery file ("Scenery/Level01" for the first level).
std::string SceneryPath(int index) {
  char name[32];
  // The number is padded to two digits and may grow past them: index 8 gives Level09, index 99
  // gives Level100.
  std::snprintf(name, sizeof name, "Scenery/Level%02d", index + 1);
  return name;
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
  // World space keeps existing particles in place while the holder moves with the camera.
  ps->main.simulationSpace = engine::EParticleSimulationSpace::World;
  ps->emission.enabled = false;
  ps->renderer.renderMode = engine::EParticleRenderMode::Billboard;
  auto* field = holder->AddComponent<StarField>();
  field->ps = ps;
  field->direction = transform();
  stars_ = field;
  lightning_ = gameObject()->GetOrAddComponent<IonLighting>();
  // Comes last because it writes into the star field and lightning stored just above.
  Apply(CampaignProgress::levelIndex);
}

void LevelScenery::Update() {
  // Polls the campaign's level index, so a level change is picked up without a call to Apply from
  // outside.
  if (CampaignProgress::levelIndex != shownLevel_) Apply(CampaignProgress::levelIndex);
}

void LevelScenery::Apply(int index) {
  // Recorded before reading, so a level whose files both fail is not read again every frame.
  shownLevel_ = index;
  // A level without a scenery file of its own, or with a damaged one, shows the default scenery.
  const auto apply = [this](const engine::JsonReader& settings) { Apply(settings); };
  if (!engine::Resources::ReadJson(SceneryPath(index), apply)) engine::Resources::ReadJson("Scenery/Default", apply);
}

void LevelScenery::Apply(const engine::JsonReader& settings) {
  const engine::JsonReader stars = settings.Object("stars");
  if (StarField* field = stars_.Get()) {
    // Keeps the count within the field's limit: 50000 becomes 20000 and -5 becomes 0.
    field->starsMax = std::clamp(stars.Int("count", 300), 0, kMaxStars);
    field->starSize = stars.Float("size", 0.5f);
    field->starDistance = stars.Float("distance", 200.0f);
    field->starClipDistance = stars.Float("clipDistance", 0.0f);
    field->moveSpeed = stars.Float("drift", 0.0f);
    // Clears the points held so far, then starts the field again by hand once the settings above
    // are in place.
    field->SetPoints({});
    field->Start();
    if (engine::ParticleSystem* ps = field->ps.Get()) {
      ps->main.maxParticles = field->starsMax;
      engine::Color tint = engine::Color::white;
      engine::Color::FromHex(stars.String("color", "#FFFFFF"), tint);
      // Created on the first pass and reused, so later levels just recolour it.
      if (!ps->renderer.material) ps->renderer.material = engine::Material::Create("Particles/Additive", "Stars");
      ps->renderer.material->SetColor(tint);
    }
  }
  const engine::JsonReader flashes = settings.Object("lightning");
  if (IonLighting* lightning = lightning_.Get()) {
    // The routine draws its pause before waiting, so new delays apply from the next pause, not the
    // one running.
    lightning->minLightingTime = flashes.Float("minTime", 1.0f);
    lightning->maxLightingTime = flashes.Float("maxTime", 2.0f);
    lightning->minLightingDelay = flashes.Float("minDelay", 15.0f);
    lightning->maxLightingDelay = flashes.Float("maxDelay", 30.0f);
    lightning->maxSkyboxExposure = flashes.Float("maxExposure", 2.0f);
    // Fixed for all levels, not read from the file: two peaks of 1 at 15% and 70% of the flash, a
    // dip to 0.4 between them, and 0 at both ends.
    lightning->exposureCurve = engine::AnimationCurve({{0, 0, 0, 0}, {0.15f, 1, 0, 0}, {0.5f, 0.4f, 0, 0}, {0.7f, 1, 0, 0}, {1, 0, 0, 0}});
  }
}

}  // namespace spacetd

// Space environment profiles.
#include "campaign2/SpaceProfile.h"

#include <cmath>
#include <climits>

#include "campaign2/StationColors.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Random.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// Turns a seed into a sky, sun, fog and scenery in two phases: Load fills a profile from JSON,
// Initialize makes the seeded draws and stores the results, and Apply writes them to the scene and
// the render settings. The sky and fog profiles each call their base version first and build on
// what it left, while the random profile forwards both calls to the one it selected. The static
// Scene and the engine's render settings are shared by all profiles, so whichever was applied last
// shows. Initialize must come before Apply, which makes no seeded choice of its own except when
// the random profile moves to a new one.
SpaceScene BaseSpaceProfile::Scene;

namespace {

/// Seeds the shared generator for a scope and puts its state back afterwards.
struct SeededScope {
  // Captured by the member initialiser, which runs before the constructor body reseeds the
  // generator; the destructor depends on that order.
  engine::Random::State saved = engine::Random::GetState();
  explicit SeededScope(int seed) { engine::Random::InitState(static_cast<std::uint32_t>(seed)); }
  ~SeededScope() { engine::Random::SetState(saved); }
};

// A missing field is no error and yields the fallback; only text that is present but cannot be
// parsed is reported.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, engine::Color fallback) {
  if (!reader.Has(field)) return fallback;
  engine::Color color;
  if (!engine::Color::FromHex(reader.String(field), color)) reader.Fail(field, "is not a colour (\"#RRGGBB\")");
  return color;
}

std::vector<SpaceObjectTemplate> ReadObjects(const engine::JsonReader& reader, const std::string& field) {
  std::vector<SpaceObjectTemplate> objects;
  for (const engine::JsonReader& entry : reader.Array(field)) {
    SpaceObjectTemplate& object = objects.emplace_back();
    object.name = entry.RequiredString("name");
    object.parts = entry.Json().value("parts", nlohmann::json::array());
    object.position = entry.Vec3("position", {0, 0, 0});
    object.rotation = entry.Vec3("rotation", {0, 0, 0});
    object.scale = entry.Float("scale", 1);
    if (entry.Has("stationColors")) {
      engine::JsonReader colours = entry.Object("stationColors");
      object.station = true;
      object.mainColor = ReadColor(colours, "mainColor", object.mainColor);
      object.secondaryColor = ReadColor(colours, "secondaryColor", object.secondaryColor);
      object.secondaryColorCutout = ReadColor(colours, "secondaryColorCutout", object.secondaryColorCutout);
    }
  }
  return objects;
}

// A scenery station renders its hull with one material and its trim with another, both in the
// station's own colours.
void DressStation(engine::GameObject& holder, const SpaceObjectTemplate& object) {
  // Needs the model to be built under the holder already, since materials are given only to
  // renderers that exist now; inactive ones are included. The skin is applied last, once both
  // materials and all three colours are in place.
  auto* colours = holder.AddComponent<StationColors>();
  colours->mainMaterial = engine::Material::Create("Standard", "StationMain." + object.name);
  colours->cutoutMaterial = engine::Material::Create("Standard", "StationCutout." + object.name);
  colours->cutoutMaterial->SetColor(engine::Color(0.35f, 0.35f, 0.35f, 1));
  colours->mainColor = object.mainColor;
  colours->secondaryColor = object.secondaryColor;
  colours->secondaryColorCutout = object.secondaryColorCutout;
  for (engine::MeshRenderer* renderer : holder.GetComponentsInChildren<engine::MeshRenderer>(true))
    renderer->SetSharedMaterial(renderer->gameObject()->name.rfind("Accent", 0) == 0 ? colours->cutoutMaterial : colours->mainMaterial);
  colours->ApplySkin();
}

}  // namespace

void BaseSpaceProfile::SetSkybox(const std::shared_ptr<engine::Material>& material) {
  // Stores a copy, so later changes to SkyboxMaterial leave the caller's material alone. The
  // render settings share that copy and show such changes. Null clears both.
  SkyboxMaterial = material ? std::make_shared<engine::Material>(*material) : nullptr;
  engine::RenderSettings::skybox = SkyboxMaterial;
}

// [SECTION] Random profile

void RandomSpaceProfile::Load(const engine::JsonReader& reader) {
  randomizeEveryRound = reader.Int("randomizeEveryRound", randomizeEveryRound);
  profiles.clear();
  owned_.clear();
  for (const engine::JsonReader& entry : reader.RequiredArray("profiles")) {
    if (entry.Json().is_string()) {
      std::string path = entry.AsString();
      auto* shared = engine::Resources::Load<BaseSpaceProfile>(path);
      if (!shared) entry.Fail("no space profile \"" + path + "\"");
      profiles.push_back(shared);
      continue;
    }
    // An inline entry belongs to this profile, whereas a path entry above is only borrowed. The
    // raw pointer in profiles stays valid as owned_ grows, because the vector moves the unique_ptr
    // and not the object.
    owned_.push_back(engine::AssetRegistry::Build<BaseSpaceProfile>(entry));
    profiles.push_back(owned_.back().get());
  }
  if (profiles.empty()) reader.Fail("profiles", "must list at least one profile");
}

int RandomSpaceProfile::Generation(int round) const {
  // Zero means one profile for the whole game, and returning here also keeps it out of the
  // division below. With 10, rounds 0 to 9 give generation 0 and rounds 10 to 19 give 1.
  if (randomizeEveryRound == 0) return 0;
  if (randomizeEveryRound == -1) return -round;
  return round / randomizeEveryRound;
}

// Replays the chain of choices from the first one, so a generation gives the same profile and
// sub-seed whether or not earlier rounds were played. The sub-seed is drawn after the chain and so
// depends on the generation too. Needs a non-empty list, which Load demands.
int RandomSpaceProfile::Choose(int generation, int& subSeed) const {
  SeededScope scope(_spaceSeed);
  int count = static_cast<int>(profiles.size());
  int chosen = engine::Random::Range(0, count);
  for (int i = 0; i < generation; ++i) {
    int candidate = engine::Random::Range(0, count - 1);
    // Keeps two successive generations from sharing a profile when there are several: with three
    // profiles and 1 chosen, a draw of 1 becomes 2. With a single profile the modulo brings the
    // index back to 0.
    if (candidate == chosen) candidate = (candidate + 1) % count;
    chosen = candidate;
  }
  subSeed = engine::Random::Range(0, INT_MAX);
  return chosen;
}

void RandomSpaceProfile::Initialize(int seed) {
  _spaceSeed = seed;
  _lastGeneration = Generation(SelectedRound);
  int subSeed = 0;
  _selectedProfile = profiles[static_cast<size_t>(Choose(_lastGeneration, subSeed))];
  _selectedProfile->Initialize(subSeed);
}

void RandomSpaceProfile::Apply(bool inWarp) {
  int generation = Generation(SelectedRound);
  // Redraws only when the round crosses into another generation, for example from round 9 to 10
  // with a step of 10. The new profile must be initialised before the Apply below, which otherwise
  // just repeats the current one.
  if (SelectedRound > 0 && generation != _lastGeneration) {
    _lastGeneration = generation;
    int subSeed = 0;
    _selectedProfile = profiles[static_cast<size_t>(Choose(generation, subSeed))];
    _selectedProfile->Initialize(subSeed);
  }
  if (_selectedProfile) _selectedProfile->Apply(inWarp);
}

// [SECTION] Objects and sun

void SpaceObjectsProfile::Load(const engine::JsonReader& reader) {
  _sunFlares.clear();
  for (const engine::JsonReader& entry : reader.Array("flares"))
    _sunFlares.push_back({ReadColor(entry, "color", engine::Color::white), entry.Float("flare", 1)});
  _sunSizeInSpace = reader.Float("sunSizeInSpace", _sunSizeInSpace);
  _sunSizeInWarp = reader.Float("sunSizeInWarp", _sunSizeInWarp);
  _obligatoryObjects = ReadObjects(reader, "obligatoryObjects");
  _randomObjects = ReadObjects(reader, "randomObjects");
  _minSelectedObjects = reader.Int("minSelectedObjects", _minSelectedObjects);
  _maxSelectedObjects = reader.Int("maxSelectedObjects", _maxSelectedObjects);
  // The default maximum and minimum are both 1, so a profile without random objects has to set
  // both to 0.
  if (_maxSelectedObjects > static_cast<int>(_randomObjects.size()))
    reader.Fail("maxSelectedObjects", "must not exceed the number of random objects");
  if (_minSelectedObjects > _maxSelectedObjects) reader.Fail("minSelectedObjects", "must not exceed maxSelectedObjects");
}

// The order of draws is part of the result: flare, then object count, then the objects. An extra
// draw in between would change the scenery that existing seeds give.
void SpaceObjectsProfile::Initialize(int seed) {
  SeededScope scope(seed);
  if (!_sunFlares.empty())
    _selectedFlare = _sunFlares[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_sunFlares.size())))];
  _selectedSpaceObjects.clear();
  if (!_randomObjects.empty()) {
    // The upper bound is exclusive for integers, hence the + 1: limits of 1 and 3 give 1, 2 or 3
    // objects.
    int n = engine::Random::Range(_minSelectedObjects, _maxSelectedObjects + 1);
    std::vector<const SpaceObjectTemplate*> left;
    for (const SpaceObjectTemplate& object : _randomObjects) left.push_back(&object);
    for (int i = 0; i < n && !left.empty(); ++i) {
      size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(left.size())));
      // Each pick leaves the list, so no template is chosen twice. The stored pointers refer to
      // elements of the template vectors, so reloading those requires a new Initialize before the
      // next Apply.
      _selectedSpaceObjects.push_back(left[k]);
      left.erase(left.begin() + static_cast<long>(k));
    }
  }
  for (const SpaceObjectTemplate& object : _obligatoryObjects) _selectedSpaceObjects.push_back(&object);
}

// Entering warp changes only the sun's strength and leaves the scenery standing; each call outside
// warp clears the environment and builds it again from the selection.
void SpaceObjectsProfile::Apply(bool inWarp) {
  if (inWarp) {
    Scene.flareStrength = _sunSizeInWarp;
  } else {
    if (engine::GameObject* environment = Scene.environment.Get()) {
      while (environment->transform().childCount() > 0) engine::DestroyImmediate(environment->transform().GetChild(0)->gameObject());
      for (const SpaceObjectTemplate* object : _selectedSpaceObjects) {
        engine::GameObject* holder = engine::GameObject::Create(object->name, environment);
        holder->transform().SetLocalPosition(object->position);
        holder->transform().SetLocalRotation(engine::Quat::Euler(object->rotation));
        holder->transform().SetLocalScale(engine::Vector3(object->scale));
        const std::string model = "C2.Space." + object->name;
        if (engine::ModelLibrary::Register(model, nlohmann::json{{"parts", object->parts}})) engine::ModelLibrary::Build(model, holder);
        if (object->station) DressStation(*holder, *object);
      }
    }
    Scene.flareStrength = _sunSizeInSpace;
  }
  if (engine::GameObject* sun = Scene.sun.Get())
    if (auto* light = sun->GetComponent<engine::Light>()) {
      light->color = _selectedFlare.Color;
      // Runs after both branches because it needs the strength they have just set. A flare of 1.2
      // at strength 1 gives an intensity of 1.2 * 1.2 * 1 = 1.44.
      light->intensity = 1.2f * _selectedFlare.Flare * Scene.flareStrength;
    }
  LightColor = _selectedFlare.Color;
}

// [SECTION] Sky

void SpaceProfile::Load(const engine::JsonReader& reader) {
  SpaceObjectsProfile::Load(reader);
  skyTint = ReadColor(reader, "skyTint", skyTint);
  _skyboxExposure = reader.Float("skyboxExposure", _skyboxExposure);
}

void SpaceProfile::Initialize(int seed) {
  SpaceObjectsProfile::Initialize(seed);
  // Makes the next Apply create and install a sky again. A random profile relies on this when it
  // returns to a profile used before, whose sky has been replaced in the render settings
  // meanwhile.
  _applied = false;
}

void SpaceProfile::Apply(bool inWarp) {
  SpaceObjectsProfile::Apply(inWarp);
  if (!_applied) {
    _applied = true;
    auto sky = engine::Material::Create("Skybox/Space", "Space2");
    sky->SetColor("_Tint", skyTint);
    sky->SetFloat("_Exposure", _skyboxExposure);
    SetSkybox(sky);
  }
  // Virtual, so a derived profile's fog settings take effect here, after the sky is in place.
  ApplyFogSettings(inWarp);
}

// The fog switch is global, so it is turned off explicitly; otherwise fog from a previously
// applied profile would remain.
void SpaceProfile::ApplyFogSettings(bool) { engine::RenderSettings::fog = false; }

// [SECTION] Fog

void SpaceFogProfile::Load(const engine::JsonReader& reader) {
  SpaceProfile::Load(reader);
  randomizeFromLightH = reader.Float("randomizeFromLightH", randomizeFromLightH);
  minColorS = reader.Float("minColorS", minColorS);
  maxColorS = reader.Float("maxColorS", maxColorS);
  minColorV = reader.Float("minColorV", minColorV);
  maxColorV = reader.Float("maxColorV", maxColorV);
  fogStart = reader.Float("fogStart", fogStart);
  fogEnd = reader.Float("fogEnd", fogEnd);
  // Written as a negation so that equal distances and NaN are rejected too.
  if (!(fogEnd > fogStart)) reader.Fail("fogEnd", "must lie beyond fogStart");
}

// Draws from the shared generator without seeding it, so the caller must hold a SeededScope for a
// repeatable colour.
void SpaceFogProfile::GenerateFogColor(const engine::Color& light) {
  lightColor = light;
  float h = 0, s = 0, v = 0;
  engine::Color::RGBToHSV(light, h, s, v);
  float d = engine::Random::Range(-0.5f, 0.5f);
  // Hue is a circle from 0 to 1. Adding 1 before fmod keeps a small hue from going negative: 0.05
  // with d = -0.5 and a spread of 0.2 gives 0.95, while 0.95 with d = 0.5 wraps to 0.05.
  float hue = std::fmod(h + d * randomizeFromLightH + 1, 1.0f);
  fogColor = engine::Random::ColorHSV(hue, hue, minColorS, maxColorS, minColorV, maxColorV);
  fogColor.a = 1;
}

void SpaceFogProfile::Initialize(int seed) {
  SpaceProfile::Initialize(seed);
  // Restarts the sequence from the same seed after the base has finished, so the fog draws do not
  // shift with the number of objects drawn there.
  SeededScope scope(seed);
  GenerateFogColor(LightColor);
  engine::RenderSettings::fogColor = fogColor;
}

// A thin haze: it tints the far scenery and leaves the fight around the ship clear.
void SpaceFogProfile::ApplyFogSettings(bool inWarp) {
  engine::RenderSettings::fog = !inWarp;
  engine::RenderSettings::fogMode = engine::EFogMode::Linear;
  engine::RenderSettings::fogStartDistance = fogStart;
  engine::RenderSettings::fogEndDistance = fogEnd;
}

void SpaceFogProfile::Apply(bool inWarp) {
  SpaceProfile::Apply(inWarp);
  if (SkyboxMaterial) {
    // Set on every call because the blend follows the warp state while the sky material is kept
    // between calls. The base Apply must run first, as it creates that material.
    SkyboxMaterial->SetFloat("_Blend", inWarp ? 1.0f : 0.0f);
    SkyboxMaterial->SetColor("_Fog", fogColor);
  }
  engine::RenderSettings::fogColor = fogColor;
}

void SpaceProfiles::Register() {
  // These strings are the type names used in the JSON assets, so renaming one means changing the
  // assets that use it.
  engine::AssetRegistry::Register<RandomSpaceProfile>("RandomSpaceProfile");
  engine::AssetRegistry::Register<SpaceObjectsProfile>("SpaceObjectsProfile");
  engine::AssetRegistry::Register<SpaceProfile>("SpaceProfile");
  engine::AssetRegistry::Register<SpaceFogProfile>("SpaceFogProfile");
}

}  // namespace spacetd

// SkyboxProfile.
#include "rounds/SkyboxProfile.h"

#include "core/StationPrefab.h"
#include "platform/math/Random.h"
#include "platform/render/Material.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelProfile.h"

namespace spacetd {

// Draws a random sky or station from two lists that Load fills from the profile's JSON. Load
// replaces both lists, so loading again does not pile up entries, and it looks up each station
// path at once, while a station's model is requested only when it is drawn. A drawn sky is a
// pointer into the list, so it must not be kept across another Load.
const SurviveSkybox* SkyboxProfile::GetRandomSkybox() const {
  if (listSkyboxes.empty()) return nullptr;
  return &listSkyboxes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listSkyboxes.size())))];
}

engine::GameObject* SkyboxProfile::GetRandomStation() const {
  if (listStations.empty()) return nullptr;
  const std::string& path = listStations[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listStations.size())))];
  return LevelProfile::StationModelTemplate(path);
}

void SkyboxProfile::Load(const engine::JsonReader& reader) {
  listSkyboxes.clear();
  int index = 0;
  for (const engine::JsonReader& entry : reader.Array("listSkyboxes")) {
    SurviveSkybox sky;
    std::string error;
    const engine::JsonReader material = entry.RequiredObject("skyboxMaterial");
    // The name is built from the profile's name and a zero-based counter, so the third sky ends in
    // ".sky2".
    sky.skyboxMaterial = engine::Material::FromJson(material.Json(), name + ".sky" + std::to_string(index++), error);
    if (!sky.skyboxMaterial) entry.Fail("skyboxMaterial", error);
    // Without this entry the sky keeps the default colour from SurviveSkybox.
    if (entry.Has("warpColor")) {
      std::vector<float> rgba = entry.Floats("warpColor");
      if (rgba.size() != 4) entry.Fail("warpColor", "needs four numbers r, g, b, a");
      sky.warpColor = {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    listSkyboxes.push_back(sky);
  }
  listStations = reader.Strings("listStations");
  for (const std::string& path : listStations)
    if (!engine::Resources::TryLoad<StationPrefab>(path)) reader.Fail("listStations", "no station asset \"" + path + "\"");
}

}  // namespace spacetd

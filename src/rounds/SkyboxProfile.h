// SkyboxProfile: the looks a survival run is drawn from (the "Survival/Skyboxes" asset): skies,
// each with the colour of its warp portals, and the stations whose model the run mounts.
//
//   {"listSkyboxes": [{"skyboxMaterial": {"shader": "Skybox/Space", "colors": {"_Tint": "#8FA8FF"}},
//                      "warpColor": [0.4, 0.8, 1, 1]}, ...],
//    "listStations": ["Stations/Outpost", "Levels/Stations/Bastion"]}
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace spacetd {

struct SurviveSkybox {
  std::shared_ptr<engine::Material> skyboxMaterial;
  engine::Color warpColor{0.45f, 0.75f, 1.0f, 1.0f};
};

class SkyboxProfile : public engine::ScriptableObject {
 public:
  static constexpr const char* kPath = "Survival/Skyboxes";

  std::vector<SurviveSkybox> listSkyboxes;
  /// Station asset paths; their model templates are built on first draw.
  std::vector<std::string> listStations;

  /// A uniformly drawn sky; null when there is none.
  const SurviveSkybox* GetRandomSkybox() const;
  /// The model template of a uniformly drawn station; null when there is none.
  engine::GameObject* GetRandomStation() const;

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

// Space environment profiles of the second campaign: from a chapter's space seed they decide,
// repeatably, the sky's tint, the sun's colour and flare strength, the fog colour and which
// decorative space objects stand around the ship. A random profile switches among several every
// so many rounds. Every seeded step saves the shared random state and restores it afterwards.
//
//   {"type": "SpaceFogProfile", "skyTint": "#203050", "flares": [{"color": "#FFE0B0", "flare": 1.2}],
//    "randomObjects": [{"name": "Planet", "parts": [...], "position": [...]}], "minSelectedObjects": 1}
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace spacetd {

struct ColoredFlare {
  engine::Color Color{1, 1, 1, 1};
  float Flare = 1;
};

/// A decorative object: its model parts and where it stands in the environment object.
struct SpaceObjectTemplate {
  std::string name;
  nlohmann::json parts = nlohmann::json::array();
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 rotation{0, 0, 0};
  float scale = 1;
  /// A station of the scenery: its hull and trim (parts named "Accent...") in colours of its own.
  bool station = false;
  engine::Color mainColor{1, 1, 1, 1}, secondaryColor{1, 1, 1, 1}, secondaryColorCutout{1, 1, 1, 1};
};

/// Where a profile writes: the scene's sky and fog (engine statics), the sun, the environment.
struct SpaceScene {
  engine::Ref<engine::GameObject> environment;
  engine::Ref<engine::GameObject> sun;
  /// The flare strength last set (the sun's light intensity follows it).
  float flareStrength = 1;
};

class BaseSpaceProfile : public engine::ScriptableObject {
 public:
  std::shared_ptr<engine::Material> SkyboxMaterial;
  /// The round the controller has selected (read by random profiles).
  static inline int SelectedRound = 0;
  static SpaceScene Scene;

  virtual void Initialize(int seed) = 0;
  virtual void Apply(bool inWarp) = 0;
  virtual void SetSkybox(const std::shared_ptr<engine::Material>& material);
};

class RandomSpaceProfile : public BaseSpaceProfile {
 public:
  std::vector<BaseSpaceProfile*> profiles;
  int randomizeEveryRound = 10;
  BaseSpaceProfile* _selectedProfile = nullptr;
  int _spaceSeed = 0;
  int _lastGeneration = 0;

  int Generation(int round) const;
  /// The profile of a generation, and the sub-seed drawn for it (the state is left as found).
  int Choose(int generation, int& subSeed) const;
  void Initialize(int seed) override;
  void Apply(bool inWarp) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  std::vector<std::unique_ptr<BaseSpaceProfile>> owned_;
};

class SpaceObjectsProfile : public BaseSpaceProfile {
 public:
  std::vector<ColoredFlare> _sunFlares;
  float _sunSizeInSpace = 1, _sunSizeInWarp = 1;
  std::vector<SpaceObjectTemplate> _obligatoryObjects, _randomObjects;
  int _minSelectedObjects = 1, _maxSelectedObjects = 1;
  std::vector<const SpaceObjectTemplate*> _selectedSpaceObjects;
  ColoredFlare _selectedFlare;
  engine::Color LightColor{0, 0, 0, 1};

  void Initialize(int seed) override;
  void Apply(bool inWarp) override;
  void Load(const engine::JsonReader& reader) override;
};

class SpaceProfile : public SpaceObjectsProfile {
 public:
  engine::Color skyTint{1, 1, 1, 1};
  float _skyboxExposure = 1;
  bool _applied = false;

  void Initialize(int seed) override;
  void Apply(bool inWarp) override;
  virtual void ApplyFogSettings(bool inWarp);
  void Load(const engine::JsonReader& reader) override;
};

class SpaceFogProfile : public SpaceProfile {
 public:
  float randomizeFromLightH = 0.2f;
  float minColorS = 0.3f, maxColorS = 0.6f, minColorV = 0.1f, maxColorV = 0.25f;
  engine::Color fogColor{0, 0, 0, 1}, lightColor{0, 0, 0, 1};
  float fogStart = 400, fogEnd = 4000;

  void Initialize(int seed) override;
  void Apply(bool inWarp) override;
  void ApplyFogSettings(bool inWarp) override;
  /// The fog colour from a light colour: a hue near the light's, a random saturation and value.
  void GenerateFogColor(const engine::Color& light);
  void Load(const engine::JsonReader& reader) override;
};

class SpaceProfiles {
 public:
  static void Register();
};

}  // namespace spacetd

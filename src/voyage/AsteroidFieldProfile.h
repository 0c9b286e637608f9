// AsteroidFieldProfile: the asteroid field's designer content in one asset (Voyage/Fields/...):
// the rock templates (model, health, bounty, split and ram settings), the generators that keep
// rocks round the shared ship, and the field's scenery (the cloud picture seen from outside, the
// fog particles on the ship, the violet nebula particles with their colour cycle).
//
//   {"type": "AsteroidFieldProfile",
//    "rocks": [{"model": {"materials": {...}, "parts": [...]}, "bounty": {"baseCredits": 2, ...},
//               "explosion": "SmallBoom", "syncRotation": false, "pushRadius": 2.5, ...}],
//    "generators": [{"rocks": [0, 1], "spawnDistance": 220, "maxAsteroids": 20, ...}],
//    "nebula": {"colors": [[r, g, b], ...], "lightColor": [r, g, b], "minStayTime": 60, ...},
//    "cloud": {"color": [r, g, b, a], "sprites": [{"position": [..], "scale": [..]}]},  (translucent puffs)
//    "fog": {"color": [r, g, b, a], "size": 6}}
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class BountyProfile;

class AsteroidFieldProfile : public engine::ScriptableObject {
 public:
  /// Template names the field steps' assets name for the scenery.
  static constexpr const char* kCloudTemplate = "VoyageFieldCloud";
  static constexpr const char* kFogTemplate = "VoyageFieldFog";
  static constexpr const char* kVioletTemplate = "VoyageFieldNebula";
  /// The rocks' layer (the enemies' own, so aim rays and shots find them) and the push
  /// trigger's (out of the way of rays).
  static constexpr int kRockLayer = 8;
  static constexpr int kTriggerLayer = 2;

  struct Rock {
    nlohmann::json model;
    std::shared_ptr<BountyProfile> bounty;
    std::string explosion;
    bool syncRotation = false;
    bool applyRandomRotation = true;
    float massPerScale = 200, healthPerScale = 200, colliderRadius = 1;
    float minIntensity = 0, maxIntensity = 3, scaledDamage = 20;
    int maxSplitIterations = 2;
    float childSize = 0.5f, splitDist = 0.5f, splitForce = 2, splitTorque = 0.5f, maxTorque = 2;
    /// Radius of the push trigger at size 1; 0 for none.
    float pushRadius = 2.5f;
  };
  struct Generator {
    std::vector<uint8_t> rocks;
    float spawnDistance = 220, dissapearDistance = 250;
    int maxAsteroids = 20;
    uint8_t minSize = 1, maxSize = 7;
    float maxForce = 2, maxTorque = 1;
  };
  std::vector<Rock> rocks;
  std::vector<Generator> generators;
  std::vector<engine::Color> nebulaColors;
  engine::Color nebulaLight{1, 1, 1, 1};
  float minChangeTime = 15, maxChangeTime = 30, minStayTime = 60, maxStayTime = 120;
  engine::Color cloudColor{0.55f, 0.35f, 0.8f, 0.85f};
  struct Sprite {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 scale{300, 300, 1};
  };
  std::vector<Sprite> cloudSprites;
  engine::Color fogColor{0.6f, 0.45f, 0.85f, 0.35f};
  float fogSize = 6;

  void Load(const engine::JsonReader& reader) override;

  /// The match scene's asteroid field: the rock templates, the field's network template on
  /// every peer, the generators, and the scenery templates the field steps copy.
  static void BuildField(const std::string& path);
};

}  // namespace spacetd

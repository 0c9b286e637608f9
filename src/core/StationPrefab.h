// StationPrefab: the designer asset of a station (a file of the "Stations" folder): its model,
// collider, hull and repair tables, death explosions, turret spots and explosion boxes. It builds
// the live station for a scene.
//
//   {"name": "Outpost", "model": "Station", "maxHealth": 800, "colliders": [{"radius": 6}],
//    "hull": {"isEnabled": true, "minValue": 800, "maxValue": 2000, ...}, "repair": {...},
//    "smallExplosion": "small", "smallSettings": {"minDelay": 0, "maxDelay": 0.2, "minSize": 1, "maxSize": 2},
//    "spots": [{"position": [4.5, 0.95, 0], "rotation": [0, 90, 0]}],
//    "explosionBoxes": [{"position": [0, 0, 0], "scale": [8, 3, 8]}],
//    "multiplayer": [{"players": 2, "spots": [{"position": [4.5, 2.5, 0], "rotation": [0, 90, 0]}, ...]}]}
//
// A match keeps the spot set of its player count (see StationSetup::InitMultiplayer).
#pragma once
#include <string>
#include <vector>

#include "core/Station.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// A placed transform of the station model: a turret spot or an explosion box.
struct StationPlacement {
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 rotation{0, 0, 0};
  engine::Vector3 scale{1, 1, 1};
};

class StationPrefab : public engine::ScriptableObject {
 public:
  static constexpr const char* kTag = "Station";

  std::string stationName;
  std::string model;
  float modelScale = 1;
  float maxHealth = 1000;
  float colliderRadius = 6;
  UpgradeAttr hull, repair;
  ESmallExplosion smallExplosion = ESmallExplosion::small;
  ExplosionSettings smallSettings;
  EBigExplosion bigExplosion = EBigExplosion::big;
  ExplosionSettings bigSettings;
  std::vector<StationPlacement> spots;
  std::vector<StationPlacement> explosionBoxes;
  /// The spot sets of a match, by player count.
  struct PlayerSpots {
    int players = 0;
    std::vector<StationPlacement> spots;
  };
  std::vector<PlayerSpots> multiplayer;

  void Load(const engine::JsonReader& reader) override;

  /// A new station object in the scene being built: tagged "Station", with its collider, the
  /// Station (which stays in the scene when it dies, so its defeat plays out) and a model child
  /// holding the StationSetup.
  engine::GameObject* Create() const;
  /// The model part alone (its StationSetup with spots, match spot sets and explosion boxes),
  /// inactive, under `parent`: what a match mounts on its station.
  engine::GameObject* CreateModel(engine::GameObject* parent) const;
};

}  // namespace spacetd

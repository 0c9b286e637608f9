// WarpGatesProfile: the designer data of the warp-gate modes. One asset per lobby mode
// ("Multiplayer/WarpGates/WarpGates_2") gives the mode's start turret, station model, gate ring,
// waves and ship rows; the shared one ("Multiplayer/WarpGates/Content") gives the gate template,
// the ship manager's pools and the replicator's rocket kinds. The match scene builds the
// templates from them.
//
//   mode:    {"startTurret": "Twin Blaster", "station": "Stations/MatchStation",
//             "resourceMultiplier": {"value": 1, "incPerLvl": 0.25}, "scoresMultiplier": {...},
//             "ring": {"gatesAmount": 5, ...}, "waves": {"wavePoints": 30, ...},
//             "ships": [{"shipPoints": 3, "minShipAmount": 2, ...}, ...]}   (one row per pool)
//   content: {"gate": {"hull": {...}, "bounty": "Ships/Bounties/Gate", "warpColor": "#66CCFF",
//             "speedOuter": [[0, 0], [1, 180]], "model": "WarpGate", ...},
//             "compressData": true, "pools": [{"ship": "Ships/Fighter", "animator": "...",
//             "syncRotation": false, "syncData": false, "calcSpeed": true}, ...],
//             "bufferHittedAmmo": 10, "rockets": [{"initialSpeed": 40, "parts": [...],
//             "trail": {...}, "hitEffect": {...}}, ...]}
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemies/LevelAttr.h"
#include "multiplayer/ShipSetup.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class WarpGatesSpawner;

class WarpGatesProfile : public engine::ScriptableObject {
 public:
  std::string startTurret;
  std::string station;
  LevelAttr resourceMultiplier, scoresMultiplier;
  // The ring.
  int gatesAmount = 5;
  float spawnAngle = 80, distance = 400, minHeight = 0, maxHeight = 100, randomAngle = 20, randomDistance = 50;
  int startGateLevel = 0;
  // The waves.
  float firstSpawnDelay = 2, wavePoints = 30, incWavePointsByLevel = 5;
  int minActiveShips = 5, incMinActiveShips = 2, limitMinActiveShips = 15;
  int maxActiveShips = 10, incMaxActiveShips = 4, limitMaxActiveShips = 30;
  int startShipLevel = 0;
  std::vector<ShipSetup> ships;

  /// The spawner's designer fields from this asset.
  void ApplyTo(WarpGatesSpawner& spawner) const;
  void Load(const engine::JsonReader& reader) override;
};

/// One pool of the ship manager.
struct ShipPoolData {
  std::string ship;      ///< the ship asset
  std::string animator;  ///< the network behaviour controller its copies run
  bool syncRotation = false, syncData = false, calcSpeed = true, noSpeedLimit = false;
};

/// One rocket kind of the replicator: the look-alike and its hit effect.
struct RocketPoolData {
  float initialSpeed = 40;
  nlohmann::json parts = nlohmann::json::array();
  float trailTime = 0, trailWidth = 0.3f;
  engine::Color trailColor = engine::Color::white;
  float hitLife = 0.4f;
  nlohmann::json hitParts = nlohmann::json::array();
};

class WarpGatesContent : public engine::ScriptableObject {
 public:
  // The gate.
  LevelAttr gateHull;
  std::string gateBounty;
  engine::Color warpColor = engine::Color::white;
  float freezeTimeAt = 1.76f, delay = 1;
  engine::AnimationCurve speedOuter, speedInner;
  float outerRadius = 30, innerRadius = 22, colliderRadius = 28;
  nlohmann::json outerParts = nlohmann::json::array(), innerParts = nlohmann::json::array();
  // The ship manager.
  bool compressData = false;
  std::vector<ShipPoolData> pools;
  // The replicator.
  int bufferHittedAmmo = 10;
  std::vector<RocketPoolData> rockets;

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

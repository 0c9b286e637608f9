// VoyageContent: the co-op voyage's designer content in one asset (Voyage/Content): the shared
// ship (its model, hull, seats with their turrets, aim points and camera place), the list of
// the voyage's steps, the commander's speeches by index, the commanders of the chooser, and the
// enemy ship templates of the ship stream in their wire order.
//
//   {"ship": {"name": "Aurora", "parts": [...], "shipSpeed": 5, "colliderRadius": 12,
//             "camera": [0, 4, -2], "targets": [[0, 0, 6], ...],
//             "seats": [{"position": [..], "rotation": [..], "turret": "Twin Blaster", "botCanUse": true}]},
//    "steps": ["Voyage/Steps/WaitInWarp", ...], "speeches": ["Voyage/Speeches/HalfHull", "", ...],
//    "heroes": ["Voyage/Heroes/Mordane", ...],
//    "ships": [{"ship": "Ships/Fighter", "animator": "Voyage/Animators/CoopFighter", "syncRotation": false,
//               "cursorCalcSpeed": true, "useUpFromPlayer": true},
//              {"boss": "Voyage/Boss/Leviathan", "syncRotation": true}]}
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "platform/math/Math.h"
#include "platform/storage/ScriptableObject.h"
#include "voyage/Docks.h"

namespace spacetd {

class ScriptableEnviroment;
class ScriptableHero;
class ScriptableSpeech;

class VoyageContent : public engine::ScriptableObject {
 public:
  struct Seat {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 rotation{0, 0, 0};
    std::string turret;
    bool botCanUse = true;
  };
  struct ShipTemplate {
    std::string ship;
    std::string animator;
    /// A boss row names its boss asset instead of a ship.
    std::string boss;
    bool syncRotation = false;
    bool cursorCalcSpeed = true;
    bool useUpFromPlayer = true;
    /// A rescue dropship: it carries a docker and is nobody's target.
    bool dropship = false;
  };

  std::string shipName = "Aurora";
  nlohmann::json shipParts = nlohmann::json::array();
  float shipSpeed = 5;
  float colliderRadius = 12;
  engine::Vector3 camera{0, 4, -2};
  std::vector<engine::Vector3> targets;
  std::vector<Seat> seats;
  /// The ship's docks for the rescue's dropships, and how far from it they wait.
  std::vector<DockData> docks;
  float dockDistance = 50;
  std::vector<ScriptableEnviroment*> steps;
  std::vector<const ScriptableSpeech*> speeches;
  std::vector<const ScriptableHero*> heroes;
  std::vector<ShipTemplate> ships;
  /// The voyage's own interface texts, by key, in four languages.
  std::map<std::string, TurretLocalization> texts;

  /// The text of `key` in the current language; the key itself when the asset has none.
  std::string Text(const std::string& key) const;

  void Load(const engine::JsonReader& reader) override;
  /// Registers every asset class of the voyage (steps, flock states and profiles, speeches).
  static void RegisterClasses();
};

}  // namespace spacetd

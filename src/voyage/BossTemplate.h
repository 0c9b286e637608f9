// BossContent: the designer asset of the voyage's boss (Voyage/Boss/...) and the pooled
// template it builds: the boss body with its flight, its modules in network order (each with
// its model, colliders, explosion box, turrets and an optional unlock filter) and the riding
// point of the shared ship. The turrets fire the projectile of another ship's first weapon.
//
//   {"type": "BossContent", "name": "Leviathan", "damage": 6, "projectileFrom": "Ships/Frigate",
//    "flight": {"bossSpeed": 20, "playerTarget": [45, 0, 0], "minRotateTime": 20, ...},
//    "turret": {"shootsAmount": 10, "fireDelay": 1, "accuracy": 10, ...},
//    "modules": [{"name": "Bow", "health": 2000, "position": [0, 0, 40], "parts": [...],
//                 "colliders": [{"center": [0, 0, 0], "size": [20, 12, 30]}],
//                 "explosionBox": [18, 10, 28], "explosionType": 1, "turrets": [[0, 7, 0]],
//                 "filter": "Voyage/Boss/ModuleFilter"}]}
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/storage/ScriptableObject.h"
#include "voyage/BossFly.h"
#include "voyage/BossShip.h"
#include "voyage/BossTurret.h"

namespace engine {
class GameObject;
}

namespace spacetd {

class ScriptableSpeech;

class BossContent : public engine::ScriptableObject {
 public:
  struct Box {
    engine::Vector3 center{0, 0, 0};
    engine::Vector3 size{1, 1, 1};
  };
  struct Module {
    std::string name;
    float health = 2000;
    engine::Vector3 position{0, 0, 0};
    nlohmann::json parts = nlohmann::json::array();
    std::vector<Box> colliders;
    engine::Vector3 explosionBox{1, 1, 1};
    ESmallExplosion explosionType = ESmallExplosion::small;
    std::vector<engine::Vector3> turrets;
    std::string filter;
  };

  struct Flight {
    float bossSpeed = 20, forwardSpeed = 5, distanceForward = 50, minForwardTime = 3, maxForwardTime = 5;
    float angleSpeed = 30, chanceToRotate = 0.5f, minRotateTime = 20, maxRotateTime = 60;
    float maxRange = 10, floatSpeed = 0.5f;
    engine::Vector3 playerTarget{40, 0, 0};
  };
  struct Gun {
    float damageMultiplier = 1, accuracy = 10;
    int shootsAmount = 10;
    float fireDelay = 1, reloadDelay = 5, addRandomDelay = 4, targetAngleToShoot = 10;
    float ammoSpeed = 150, ammoLifetime = 5, raycastDelay = 1, hitDistance = 100, rotateSpeed = 5;
    float maxAngleX = 45, minAngleX = -20;
    bool limitAngleY = false;
    float maxAngleY = 90;
    std::string shotSound;
  };

  std::string bossName = "Boss";
  float damage = 5;
  std::string projectileFrom;
  /// Played once when the boss's hull falls below a quarter (none when not set).
  const ScriptableSpeech* speech = nullptr;
  Flight flight;
  Gun turret;
  std::vector<Module> modules;

  void Load(const engine::JsonReader& reader) override;
  /// The template (inactive, in the template space), built once per asset.
  engine::GameObject* Template() const;

 private:
  engine::GameObject* Build() const;
  mutable engine::Ref<engine::GameObject> template_;
};

}  // namespace spacetd

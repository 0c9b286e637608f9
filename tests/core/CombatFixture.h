// Shared set-up of the combat tests and benchmarks: a new run for every test, the economy and
// aim statics back at their start values, and small builders for weapons, targets and turrets.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PlayerBase.h"
#include "rounds/PlayerController.h"
#include "core/SmartCamera.h"
#include "core/ZBullet.h"
#include "core/ZHealth.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeaponProjectile.h"
#include "multiplayer/LobbyManager.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/WaveSpawner.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/ProtectedPrefs.h"
#include "rounds/LevelStatsManager.h"

namespace spacetd::test {

/// Puts every process-wide value the combat code keeps back where a new run starts.
inline void ResetCombatStatics() {
  PlayerController::Credits = PlayerController::Crystals = 0;
  PlayerController::Scores = PlayerController::RoundScores = 0;
  PlayerController::RoundCredits = PlayerController::RoundCrystals = 0;
  PlayerController::GoldMultiplier = 1;
  PlayerController::ShipsDestroyed = PlayerController::AmmoShots = PlayerController::AmmoHits = 0;
  PlayerController::LaserHits = 0;
  PlayerController::AmmoSpeed = 0;
  PlayerController::IsShooting = false;
  PlayerController::currentIndex = 1;
  PlayerController::currentTurret = nullptr;
  PlayerController::turretArray = {};
  PlayerController::inventory.reset();
  PlayerController::campaignStates.reset();
  PlayerController::NickName = PlayerController::DefaultNickName;
  SmartCamera::aimShipId = 0;
  SmartCamera::aimPredict = false;
  SmartCamera::UseThirdView = false;
  SmartCamera::CameraTarget = engine::Vector3(0, 0, 0);
  SmartCamera::CameraPosition = engine::Vector3(0, 0, 0);
  SmartCamera::PlayerTurretSystem = nullptr;
  SmartCamera::CameraView = ECameraView::ThirdPerson;
  LobbyManager::SelectedWeapon = nullptr;
  LobbyManager::SelectedTurret = nullptr;
  PlayerBase::coolingRateValue = 0;
  SaveSystem::loadState = nullptr;
  SaveSystem::lastState = nullptr;
  DynamicSpawner::selectedProfile = nullptr;
  DynamicSpawner::profiles.clear();
  WaveSpawner::levelIndex = WaveSpawner::roundIndex = 0;
  WaveSpawner::maxLevelIndex = WaveSpawner::maxRoundIndex = 0;
  WaveSpawner::shipsInProcess = WaveSpawner::zorgsAmount = 0;
  WaveSpawner::RoundState = ERoundState::New;
  WaveSpawner::dynSpawner = false;
}

class CombatTest : public ::testing::Test {
 protected:
  // The battle scene writes saves, statistics and level completions: each test gets a data folder
  // of its own.
  void SetUp() override {
    if (dataDir_.empty()) {
      char pattern[] = "/tmp/spacetd-combat-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      dataDir_ = pattern;
      engine::DataFolder::SetRoot(dataDir_);
    }
    NewRun();
  }
  void TearDown() override {
    NewRun();
    engine::DataFolder::SetRoot("");
    std::filesystem::remove_all(dataDir_);
  }

  static void NewRun() {
    engine::World::Reset();
    engine::ProtectedPrefs::Reset();
    SaveSystem::Reset();
    LevelStatsManager::Reset();
    engine::SceneManager::Reset();
    engine::Prefabs::ForgetBuilt();
    engine::Input::Reset();
    engine::Application::deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    ResetCombatStatics();
  }

  static float Now() { return engine::Time::time(); }
  const std::string& dataDir() const { return dataDir_; }
  static void Steps(int count) { engine::World::StepFixed(count); }

 private:
  std::string dataDir_;
};

// [SECTION] Builders

/// A projectile template: inactive, outside the running scene's use until a pool copies it.
inline engine::GameObject* MakeBulletTemplate(uint32_t hitLayer = engine::Physics::AllLayers) {
  engine::GameObject* shot = engine::GameObject::Create("Shot");
  shot->SetActive(false);
  shot->AddComponent<ZBullet>()->hitLayer = hitLayer;
  return shot;
}

/// A gun with `muzzles` muzzles side by side, facing +z, firing `fireRate` seconds per cycle.
template <class Gun = ZWeaponProjectile>
Gun* MakeGun(int muzzles, float fireRate, engine::GameObject* projectile = nullptr) {
  engine::GameObject* holder = engine::GameObject::Create("Gun");
  holder->SetActive(false);
  auto* gun = holder->AddComponent<Gun>();
  for (int i = 0; i < muzzles; ++i) {
    engine::GameObject* barrel = engine::GameObject::Create("Barrel " + std::to_string(i), holder);
    barrel->transform().SetLocalPosition({static_cast<float>(i) * 0.5f, 0, 0});
    engine::GameObject* muzzle = engine::GameObject::Create("Muzzle " + std::to_string(i), barrel);
    muzzle->transform().SetLocalPosition({0, 0, 1});
    gun->bulletSpawns.push_back(&muzzle->transform());
  }
  gun->bulletPrefab = projectile ? projectile : MakeBulletTemplate();
  gun->accuracy = 0;
  gun->ApplyFireRate(fireRate);
  return gun;
}

/// A combatant with a sphere collider on `layer`, tagged as asked.
inline ZHealth* MakeTarget(const std::string& name, engine::Vector3 at, const std::string& tag = "Enemy",
                           float radius = 0.5f, int layer = 8) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->SetTag(tag);
  object->SetLayer(layer);
  object->transform().SetPosition(at);
  object->AddComponent<engine::SphereCollider>()->SetRadius(radius);
  auto* health = object->AddComponent<ZHealth>();
  health->destroyOnDeath = false;
  return health;
}

/// The four parts of a tracking system under `root`: base, yaw head, pitch pivot and aim origin.
inline ZTurretSystem* MakeTracking(engine::GameObject* root, TTrack track) {
  engine::GameObject* base = engine::GameObject::Create("Base", root);
  engine::GameObject* head = engine::GameObject::Create("Head", base);
  engine::GameObject* pivot = engine::GameObject::Create("Pivot", head);
  pivot->transform().SetLocalPosition({0, 1, 0});
  engine::GameObject* aim = engine::GameObject::Create("Aim", pivot);
  auto* tracking = root->AddComponent<ZTurretSystem>();
  tracking->dummyBase = &base->transform();
  tracking->dummyBaseModel = &head->transform();
  tracking->dummyBarrelModel = &pivot->transform();
  tracking->dummyBarrel = &aim->transform();
  tracking->track = track;
  return tracking;
}

/// Records each counted shot of a weapon: which muzzle, and when.
struct ShotLog {
  struct Shot {
    int barrel;
    float time;
  };
  std::vector<Shot> shots;
  void Listen(ZWeapon& weapon) {
    weapon.OnWeaponShooted.Subscribe([this](ZWeapon*, const WeaponShootedArgs& args) {
      shots.push_back({args.BarrelIndex, engine::Time::time()});
    });
  }
};

}  // namespace spacetd::test

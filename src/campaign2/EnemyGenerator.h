// EnemyGenerator: builds the second campaign's enemy ship models at run time out of module
// templates (front, middle and back modules laid out along the ship's length) with turrets and
// weapons on the modules' named slots, a capsule around the whole and a matching wreck template.
// Every random choice comes from the shared random generator, reseeded with the chapter's seed
// for the build and restored afterwards, so one seed always gives the same models and the build
// leaves the rest of the game's random sequence untouched. Its catalogues are the asset
// "Campaign2/Generator" (module sets, turret sets, weapon lists, ship bodies, fixed templates).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EOwner.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"

namespace engine {
class JsonReader;
class Material;
}

namespace spacetd {

class SmartShip;
class SmartWorm;

/// A module template: its length and its slots, found by the names of its transforms.
class EnemyModule : public engine::Component {
  ENGINE_COMPONENT(EnemyModule)
 public:
  bool CanRandom = true;
  float _length = 2;
  std::vector<engine::Ref<engine::Transform>> smallWeaponSlots, mediumWeaponSlots, largeWeaponSlots;
  std::vector<engine::Ref<engine::Transform>> smallTurretSlots, mediumTurretSlots, largeTurretSlots;
  std::vector<engine::Ref<engine::Transform>> hangarSlots;

  float Length() const { return _length; }
  int TurretsCount() const {
    return static_cast<int>(smallTurretSlots.size() + mediumTurretSlots.size() + largeTurretSlots.size());
  }
  int HangarsCount() const { return static_cast<int>(hangarSlots.size()); }
  void GetSlots();
  void SetTurretLimit(int maxTurrets) { CanRandom = maxTurrets >= TurretsCount(); }
  void ApplyMaterial(const std::shared_ptr<engine::Material>& material);
};

/// Templates of one size (turrets or weapons).
struct ObjectList {
  std::vector<engine::GameObject*> objects;
  engine::GameObject* GetRandom() const;
  void SetMaterial(const std::shared_ptr<engine::Material>& material) const;
};

struct TurretsProfile {
  std::string name;
  ObjectList largeTurret, mediumTurret, smallTurret;
};

/// The module catalogue of one position, with its draw-once pool.
struct ModuleType {
  std::vector<EnemyModule*> modules;
  std::vector<EnemyModule*> randomList;

  void ResetRandom() { randomList = modules; }
  EnemyModule* GetRandomOnce();
  EnemyModule* GetLimitedRandom();
  EnemyModule* GetRandomWithTurret();
  EnemyModule* GetRandomHangar();
  EnemyModule* GetRandom();
  void SetTurretLimit(int maxModuleTurrets);

 private:
  template <class Test>
  EnemyModule* DrawOnceWhere(Test test);
};

class EnemyGenerator : public engine::Component {
  ENGINE_COMPONENT(EnemyGenerator)
 public:
  static constexpr const char* kPath = "Campaign2/Generator";
  static EnemyGenerator* Instance() { return instance_.Get(); }

  engine::Color MainColor{1, 1, 1, 1}, SecondaryColor{1, 1, 1, 1};
  std::vector<SmartShip*> shipTemplates;
  /// Fixed templates by name (the worm, the structures): Prefab kinds name them.
  std::vector<std::pair<std::string, engine::GameObject*>> prefabs;
  engine::GameObject* explosionTemplate = nullptr;
  ModuleType front, middle, back;
  std::vector<TurretsProfile> turretsProfiles;
  ObjectList largeWeapon, mediumWeapon, smallWeapon;
  std::shared_ptr<engine::Material> myMaterial;
  /// The chapter's second colour, on the parts named "Accent...".
  std::shared_ptr<engine::Material> accentMaterial;
  engine::Random::State randomState{};
  const TurretsProfile* selectedTurretsProfile = nullptr;

  const std::shared_ptr<engine::Material>& MyMaterial() const { return myMaterial; }
  /// Builds the catalogues from the asset; false (logged) when it is missing or broken.
  bool InitInstance();
  void Init();
  void OnDestroy() override;

  void SaveRandomState() { randomState = engine::Random::GetState(); }
  void RestoreRandomState() { engine::Random::SetState(randomState); }
  void SetSeed(int seed);
  void SetColors(const engine::Color& main, const engine::Color& secondary);
  void SetMaxModuleTurrets(int maxModuleTurrets) { middle.SetTurretLimit(maxModuleTurrets); }
  SmartShip* GenerateShip(EOwner shipType, int sections, float size, bool needTurrets);
  SmartShip* GenerateCarrier(EOwner shipType, int sections, float size);
  /// A copy of a fixed template, with the shared material.
  SmartShip* CopyPrefab(const std::string& name);
  void MountWeapons(SmartShip& ship);
  void MountWeapons(EnemyModule& module);
  void GenerateDestruction(SmartShip& ship);
  static void ApplyCollider(engine::Transform& ship, float length);

 private:
  SmartShip* NewBody(EOwner shipType);
  EnemyModule* Attach(SmartShip& ship, EnemyModule* pick);
  void Layout(SmartShip& ship, const std::vector<EnemyModule*>& layout, float total, float size);

  void LoadPrefabs(const engine::JsonReader& reader);
  void AddWormHead(SmartWorm& worm, const engine::JsonReader& entry, float radius);

  engine::GameObject* templates_ = nullptr;
  std::map<std::string, engine::GameObject*> turrets_;
  static inline engine::Ref<EnemyGenerator> instance_;
};

}  // namespace spacetd

// One fixed step of a big attack: 300 enemy ships with their behaviour states, flock steering and
// weapons against the station, their projectiles flying and hitting it. The ships are the authored
// templates from their pools; the station shrugs the hits off so the fight goes on. Goal: under
// 2 ms a step on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PlayerController.h"
#include "core/SfxManager.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/ZPoolerObjects.h"
#include "core/stubs/LobbyManager.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/render/ModelLibrary.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/storage/Resources.h"

namespace {

using namespace spacetd;

constexpr int kShips = 300;
constexpr int kFlockSize = 5;
constexpr int kWarmUpSteps = 600;  // 12 s: every kind has reached its fighting state

struct FleetMix {
  int fighters, frigates, cruisers;
};

class Fleet {
 public:
  explicit Fleet(FleetMix mix) {
    engine::World::Reset();
    engine::Prefabs::ForgetBuilt();
    engine::Random::InitState(7);
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    engine::ModelLibrary::SetRoot(SPACETD_SOURCE_DIR "/assets");
    engine::SoundLibrary::SetRoot(SPACETD_SOURCE_DIR "/assets");
    EnemyAssets::Register();

    engine::GameObject* services = engine::GameObject::Create("Services");
    services->AddComponent<SfxManager>();
    services->AddComponent<FlockManager>();
    // A match hub holds the points the ships attack: below the station's three spots.
    services->AddComponent<LobbyManager>();
    station_ = engine::Resources::Load<StationPrefab>("Stations/Outpost")->Create()->GetComponent<Station>();
    station_->isImmortal = true;
    LobbyManager::EnemyTargets.clear();
    for (engine::Vector3 at : {engine::Vector3(4.5f, -0.5f, 0), engine::Vector3(0, -0.5f, 4.5f), engine::Vector3(-4.5f, -0.5f, 0)}) {
      engine::GameObject* point = engine::GameObject::Create("Target");
      point->transform().SetPosition(at);
      LobbyManager::EnemyTargets.push_back(&point->transform());
    }
    Spawn("Ships/Fighter", mix.fighters, true);
    Spawn("Ships/Frigate", mix.frigates, false);
    Spawn("Ships/Cruiser", mix.cruisers, false);
    engine::World::StepFixed(kWarmUpSteps);
  }
  ~Fleet() {
    LobbyManager::EnemyTargets.clear();
    engine::World::Reset();
    engine::Resources::SetRoot("");
  }

  void Step() { engine::World::StepFixed(1); }
  int Live() const {
    int live = 0;
    for (const auto& pool : pools_)
      for (const auto& ship : pool->list())
        if (ship && ship->activeSelf()) ++live;
    return live;
  }
  int LiveProjectiles() const {
    int live = 0;
    for (const SfxItem& item : SfxManager::GetInstance()->listItems())
      for (const auto& shot : item.pooler->list())
        if (shot && shot->activeSelf()) ++live;
    return live;
  }

 private:
  void Spawn(const std::string& path, int count, bool flocks) {
    pools_.push_back(std::make_unique<ZPoolerObjects>(ShipPrefab::TemplateOf(path), 0));
    ZPoolerObjects& pool = *pools_.back();
    std::shared_ptr<FlockGroup> group;
    for (int i = 0; i < count; ++i) {
      if (flocks && i % kFlockSize == 0) group = FlockManager::GetInstance()->GetNewGroup();
      engine::GameObject* object = pool.GetPooledObject();
      engine::Vector3 at(engine::Random::Range(-150.0f, 150.0f), engine::Random::Range(0.0f, 60.0f),
                         engine::Random::Range(200.0f, 320.0f));
      object->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(-at));
      auto* ship = object->GetComponent<SpaceShip>();
      ship->SetLevel(i % 4);
      ship->Group = group;
      object->SetActive(true);
    }
  }

  Station* station_ = nullptr;
  std::vector<std::unique_ptr<ZPoolerObjects>> pools_;
};

void Run(benchmark::State& state, FleetMix mix) {
  Fleet fleet(mix);
  for (auto _ : state) fleet.Step();
  state.counters["ships"] = fleet.Live();
  state.counters["projectiles"] = fleet.LiveProjectiles();
}

void BM_FixedStep_300FlockFighters(benchmark::State& state) { Run(state, {kShips, 0, 0}); }
void BM_FixedStep_300MixedFleet(benchmark::State& state) { Run(state, {240, 40, 20}); }

BENCHMARK(BM_FixedStep_300FlockFighters)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FixedStep_300MixedFleet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

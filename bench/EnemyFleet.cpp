// One fixed step of a big attack: enemy ships with their behaviour states, flock steering and
// weapons against the station, their projectiles flying and hitting it. The ships are the authored
// templates from their pools; the station shrugs the hits off so the fight goes on. The flock
// fighters run at 75 to 1,200 ships (or the counts given as arguments, e.g. `bench_EnemyFleet 75
// 2400`); the table's per_ship column shows the curve. Every flock run times the same 500 steps
// after the warm-up, so each size times the same fight. Bigger fleets come from a bigger box, at
// the 300-ship fleet's density, but all of them fly to the station's three aim points, so the
// crowd there grows with the fleet (the within_10m column: the mean number of other ships within
// 10 m of a ship at the run's end). FlockFightersSpread keeps that crowd's density: one aim point
// per 25 ships (three for 75, as in FlockFighters), spread on a shell around the station whose
// area grows with their number; its shots mostly miss the station. Goals: 300 ships under 2 ms
// and 1,200 flock ships under 2 ms a step on one core; the cost per ship at 1,200 within 1.3x of
// the cost at 75. The advanced fleet brings 20 carriers launching their ships, 50 cubes of which
// one splits every tenth step (its fragments shot down as the next one splits) and the cube boss
// behind its chargers, about 300 live ships in all; goal under 2 ms a step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/HeapPages.h"
#include "SizeArgs.h"
#include "rounds/PlayerController.h"
#include "core/SfxManager.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/ZPoolerObjects.h"
#include "multiplayer/LobbyManager.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "enemies/ZazuShip.h"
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

constexpr int kFlockSize = 5;
constexpr int kWarmUpSteps = 600;  // 12 s: every kind has reached its fighting state
// The flock runs time the same 10 s of the fight whatever their speed: the fight changes as it
// goes on (the ships close in on their aim points), so runs of different lengths would time
// different fights.
constexpr int kFlockSteps = 500;

struct FleetMix {
  int fighters, frigates, cruisers;
  int carriers = 0, cubes = 0, bosses = 0;
  bool spreadTargets = false;  // one aim point per 25 ships, spread around the station
  int Total() const { return fighters + frigates + cruisers + carriers + cubes + bosses; }
};

/// The cubes' fragments come from the fleet's own pools.
class BenchPools : public ShipPoolSource {
  ENGINE_COMPONENT(BenchPools)
 public:
  std::vector<ZPoolerObjects*> pools;
  ZPoolerObjects* PoolFor(const engine::GameObject* shipTemplate) override {
    for (ZPoolerObjects* pool : pools)
      if (pool->PooledObject() == shipTemplate) return pool;
    return nullptr;
  }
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
    auto* sources = services->AddComponent<BenchPools>();
    // A match hub holds the points the ships attack: below the station's three spots.
    services->AddComponent<LobbyManager>();
    station_ = engine::Resources::Load<StationPrefab>("Stations/Outpost")->Create()->GetComponent<Station>();
    station_->isImmortal = true;
    LobbyManager::EnemyTargets.clear();
    std::vector<engine::Vector3> aims{engine::Vector3(4.5f, -0.5f, 0), engine::Vector3(0, -0.5f, 4.5f), engine::Vector3(-4.5f, -0.5f, 0)};
    if (mix.spreadTargets) {
      // As many ships per aim point as 75 ships on the three spots: the points lie on a shell
      // whose area grows with their number, as far apart as the three spots are.
      int count = std::max(3, mix.Total() / 25);
      float radius = 4.5f * std::sqrt(static_cast<float>(count) / 3.0f);
      for (int k = 3; k < count; ++k) {
        float y = 1.0f - 2.0f * (static_cast<float>(k) + 0.5f) / static_cast<float>(count);
        float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
        float angle = 2.39996323f * static_cast<float>(k);
        aims.push_back(engine::Vector3(std::cos(angle) * ring, y, std::sin(angle) * ring) * radius);
      }
    }
    for (engine::Vector3 at : aims) {
      engine::GameObject* point = engine::GameObject::Create("Target");
      point->transform().SetPosition(at);
      LobbyManager::EnemyTargets.push_back(&point->transform());
    }
    // The attack comes from a box that grows with the fleet, so every size meets the density of
    // the 300-ship fleet, as a growing battle spreads out.
    spread_ = std::cbrt(static_cast<float>(mix.Total()) / 300.0f);
    if (mix.cubes > 0) {
      pools_.push_back(std::make_unique<ZPoolerObjects>(ShipPrefab::TemplateOf("Ships/CubeSmall"), 0));
      fragments_ = pools_.back().get();
      sources->pools.push_back(fragments_);
    }
    Spawn("Ships/Fighter", mix.fighters, true);
    Spawn("Ships/Frigate", mix.frigates, false);
    Spawn("Ships/Cruiser", mix.cruisers, false);
    Spawn("Ships/Carrier", mix.carriers, false);
    cubes_ = Spawn("Ships/Cube", mix.cubes, false);
    if (cubes_) sources->pools.push_back(cubes_);  // the boss's death brings cubes
    Spawn("Ships/CubeBoss", mix.bosses, false);
    engine::World::StepFixed(kWarmUpSteps);
  }
  ~Fleet() {
    LobbyManager::EnemyTargets.clear();
    engine::World::Reset();
    engine::Resources::SetRoot("");
  }

  void Step() {
    // A cube splits every tenth step; the last split's fragments are shot down and the cube comes
    // back, so the fleet keeps its size.
    if (cubes_ && ++steps_ % 10 == 0) {
      for (const auto& fragment : fragments_->list())
        if (fragment && fragment->activeSelf()) fragment->GetComponent<SpaceShip>()->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
      for (const auto& cube : cubes_->list())
        if (cube && cube->activeSelf()) {
          engine::Vector3 at = cube->transform().position();
          cube->GetComponent<SpaceShip>()->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
          cube->SetActive(true);
          cube->transform().SetPosition(at + engine::Vector3(0, 0, 30));
          break;
        }
    }
    engine::World::StepFixed(1);
  }
  /// Every live enemy: the pools' ships, the carriers' launched ships and the boss's helpers.
  static int Live() { return static_cast<int>(engine::World::FindObjectsOfType<SpaceShip>().size()); }
  /// How crowded the fight is: the mean number of other live ships within 10 m of a ship.
  static double Crowding() {
    std::vector<engine::Vector3> at;
    for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>()) at.push_back(ship->transform()->position());
    if (at.empty()) return 0;
    size_t near = 0;
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j)
        if (glm::dot(at[i] - at[j], at[i] - at[j]) < 100.0f) near += 2;
    return static_cast<double>(near) / static_cast<double>(at.size());
  }
  int LiveProjectiles() const {
    int live = 0;
    for (const SfxItem& item : SfxManager::GetInstance()->listItems())
      for (const auto& shot : item.pooler->list())
        if (shot && shot->activeSelf()) ++live;
    return live;
  }

 private:
  ZPoolerObjects* Spawn(const std::string& path, int count, bool flocks) {
    if (count <= 0) return nullptr;
    pools_.push_back(std::make_unique<ZPoolerObjects>(ShipPrefab::TemplateOf(path), 0));
    ZPoolerObjects& pool = *pools_.back();
    std::shared_ptr<FlockGroup> group;
    for (int i = 0; i < count; ++i) {
      if (flocks && i % kFlockSize == 0) group = FlockManager::GetInstance()->GetNewGroup();
      engine::GameObject* object = pool.GetPooledObject();
      engine::Vector3 at(engine::Random::Range(-150.0f, 150.0f) * spread_, engine::Random::Range(0.0f, 60.0f) * spread_,
                         200.0f + engine::Random::Range(0.0f, 120.0f) * spread_);
      object->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(-at));
      auto* ship = object->GetComponent<SpaceShip>();
      ship->SetLevel(i % 4);
      ship->Group = group;
      object->SetActive(true);
    }
    return &pool;
  }

  Station* station_ = nullptr;
  ZPoolerObjects* cubes_ = nullptr;
  ZPoolerObjects* fragments_ = nullptr;
  int steps_ = 0;
  float spread_ = 1;
  std::vector<std::unique_ptr<ZPoolerObjects>> pools_;
};

void Run(benchmark::State& state, FleetMix mix) {
  Fleet fleet(mix);
  for (auto _ : state) fleet.Step();
  int ships = mix.Total();
  state.counters["ships"] = fleet.Live();
  state.counters["projectiles"] = fleet.LiveProjectiles();
  state.counters["within_10m"] = Fleet::Crowding();
  // Seconds per ship and step, printed with its unit prefix (u for microseconds, n for nanoseconds).
  state.counters["per_ship"] =
      benchmark::Counter(ships, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FixedStep_FlockFighters(benchmark::State& state) { Run(state, {static_cast<int>(state.range(0)), 0, 0}); }
void BM_FixedStep_FlockFightersSpread(benchmark::State& state) {
  FleetMix mix{static_cast<int>(state.range(0)), 0, 0};
  mix.spreadTargets = true;
  Run(state, mix);
}
void BM_FixedStep_300MixedFleet(benchmark::State& state) { Run(state, {240, 40, 20}); }
void BM_FixedStep_AdvancedFleet(benchmark::State& state) { Run(state, {160, 10, 5, 20, 50, 1}); }

}  // namespace

// Counts given on the command line (plain numbers) replace the default fighter counts.
int main(int argc, char** argv) {
  engine::HeapPages::Prefer();
  spacetd::bench::SizeArgs args(argc, argv, {75, 150, 300, 600, 1200});
  auto* fighters = benchmark::RegisterBenchmark("BM_FixedStep_FlockFighters", BM_FixedStep_FlockFighters);
  for (int64_t n : args.counts) fighters->Arg(n);
  fighters->Unit(benchmark::kMicrosecond)->Iterations(kFlockSteps);
  auto* spread = benchmark::RegisterBenchmark("BM_FixedStep_FlockFightersSpread", BM_FixedStep_FlockFightersSpread);
  for (int64_t n : args.counts) spread->Arg(n);
  spread->Unit(benchmark::kMicrosecond)->Iterations(kFlockSteps);
  benchmark::RegisterBenchmark("BM_FixedStep_300MixedFleet", BM_FixedStep_300MixedFleet)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("BM_FixedStep_AdvancedFleet", BM_FixedStep_AdvancedFleet)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(2.0);
  return args.Run();
}

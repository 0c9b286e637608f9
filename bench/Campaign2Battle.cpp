// A second-campaign battle round at its largest: 35 live generated enemy ships (the chapters'
// largest cap) against the modular ship with 12 turrets, each aimed and fired by its bot, and the
// round director running. Measures one fixed step, and the generator's time per ship model.
// Goals: under 2 ms a step on one core; a chapter's models generated in under 50 ms.
#include <benchmark/benchmark.h>

#include "campaign2/C2Profile.h"
#include "campaign2/Campaign2.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/TurretSpot.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/storage/Resources.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

constexpr int kLiveShips = 35;
constexpr int kTurrets = 12;

struct Round {
  Round() {
    engine::World::Reset();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
    engine::SceneManager::LoadScene(kCampaign2SceneIndex);
    engine::World::Frame(1.0 / 60.0);
    // Every spot of the ship gets a turret, up to twelve.
    ModuleController* ship = ModuleController::Instance();
    TurretLibrary* library = TurretLibrary::GetInstance();
    int mounted = ship->GetAliveTurrets();
    for (ShipModule* module : ship->Modules())
      for (const auto& spot : module->listSpots)
        if (mounted < kTurrets && spot && !spot->turret && library && !library->turretList.empty()) {
          spot->MountTurret(*library->turretList.front().Get());
          ++mounted;
        }
    Campaign2::Instance()->butWarp();
    engine::World::StepFixed(300);
    // Keep the round going with 35 ships live: more than the round would bring at once.
    SmartSpawner* director = SmartSpawner::Instance();
    C2Profile* chapter = director->campaign;
    chapter->RoundPoints = 1e9f;
    while (director->LiveCount() < kLiveShips) {
      C2ShipProfile& kind = chapter->listShips[static_cast<size_t>(director->LiveCount()) % chapter->listShips.size()];
      kind.shipsAmount = 1;
      SmartShip* enemy = kind.SpawnShip(1e6f, 1);
      if (!enemy) break;
      enemy->InitSpawner(director);
      enemy->transform()->SetPosition(ship->transform()->position() + engine::Vector3(0, 20, 200));
      enemy->gameObject()->SetActive(true);
    }
  }
  ~Round() {
    engine::World::Reset();
    engine::Resources::SetRoot("");
  }
};

void BM_Campaign2Step(benchmark::State& state) {
  Round round;
  for (auto _ : state) engine::World::StepFixed(1);
  state.counters["live"] = SmartSpawner::Instance()->LiveCount();
}
BENCHMARK(BM_Campaign2Step)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_GenerateModel(benchmark::State& state) {
  Round round;
  EnemyGenerator* generator = EnemyGenerator::Instance();
  int seed = 1;
  for (auto _ : state) {
    generator->SaveRandomState();
    generator->SetSeed(seed++);
    SmartShip* ship = generator->GenerateShip(EOwner::Cruiser, 2, 1.4f, true);
    generator->MountWeapons(*ship);
    generator->RestoreRandomState();
    state.PauseTiming();
    engine::DestroyImmediate(ship->gameObject());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

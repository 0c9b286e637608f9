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
#include "campaign2/BotPriority.h"
#include "campaign2/SmartBot.h"
#include "core/TurretLibrary.h"
#include "core/ZTurretSystem.h"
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
  int turrets = 0;
  Round() {
    engine::World::Reset();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
    engine::SceneManager::LoadScene(kCampaign2SceneIndex);
    engine::World::Frame(1.0 / 60.0);
    // The ship's spots hold its turrets; more turrets stand beside them on the same modules, each
    // with its priorities and its bot, until twelve fight.
    ModuleController* ship = ModuleController::Instance();
    TurretLibrary* library = TurretLibrary::GetInstance();
    int mounted = ship->GetAliveTurrets();
    std::vector<ShipModule*> modules = ship->Modules();
    for (size_t i = 0; mounted < kTurrets && library && !library->turretList.empty() && !modules.empty(); ++i) {
      ShipModule* module = modules[i % modules.size()];
      engine::GameObject* copy = engine::Instantiate(library->turretList.front()->gameObject(), module->transform(), false);
      copy->transform().SetLocalPosition({(i % 2 ? 2.0f : -2.0f), 1.5f, static_cast<float>(i % 3) - 1.0f});
      auto* turret = copy->GetComponent<UpgradeTurret>();
      turret->Init();
      turret->ApplyAll();
      if (ZTurretSystem* tracking = turret->TurretSystem()) tracking->track = TTrack::net;
      copy->AddComponent<BotPriority>()->SetDefaultValues();
      auto* bot = copy->AddComponent<SmartBot>();
      bot->turret = turret;
      bot->module = module;
      copy->SetActive(true);
      ++mounted;
    }
    turrets = mounted;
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
  state.counters["turrets"] = round.turrets;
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

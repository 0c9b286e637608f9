// The bullet job demo's two variants and the battle's drawing under load.
//
// Headless, in this process: 10,000 bullets in a box of rocks, one physics step of the per-bullet
// variant (a component and a ray cast each) against one step of the job variant (three jobs on the
// worker threads with one batch of ray casts) on 1, 2, 4 and 8 threads. Goal: the job variant at
// least 4x the per-bullet one on 8 threads.
// In a window (spacetd under Xvfb on this machine's software GL, 1280x720): the enemy demo with
// 300 ship models, about 2,000 particles, bloom and explosions, first through the instanced mesh
// drawers and then with one draw per mesh, at the game's default quality level (Ultra: 4x
// multisampling, six bloom levels, a 2048 shadow map with soft shadows) and at the lowest (Very
// Low: no multisampling, two bloom levels at a quarter size, a 512 hard shadow map, a quarter of
// the particles). Goals: at least 30 frames per second, instancing at least 5x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "platform/engine/HeapPages.h"
#include "core/CombatFixture.h"
#include "enemies/BulletManager.h"
#include "platform/jobs/Jobs.h"
#include "platform/physics/Collider.h"

namespace {

using namespace spacetd;

constexpr int kBullets = 10000;

struct FreshRun : test::CombatTest {
  using test::CombatTest::NewRun;
};

// The demo's set-up: a 120 x 60 x 120 box with a dozen rocks on layer 8.
BulletManager* BuildDemo() {
  FreshRun::NewRun();
  engine::Random::InitState(19);
  for (int i = 0; i < 12; ++i) {
    engine::GameObject* rock = engine::GameObject::Create("Rock");
    rock->SetLayer(8);
    rock->transform().SetPosition({engine::Random::Range(-45.0f, 45.0f), engine::Random::Range(-20.0f, 20.0f),
                                   engine::Random::Range(-45.0f, 45.0f)});
    rock->AddComponent<engine::SphereCollider>()->SetRadius(engine::Random::Range(2.0f, 4.5f));
  }
  engine::GameObject* box = engine::GameObject::Create("Box");
  box->transform().SetLocalScale({120, 60, 120});
  engine::GameObject* simple = engine::GameObject::Create("Simple");
  simple->SetActive(false);
  simple->AddComponent<SimpleBullet>();
  engine::GameObject* job = engine::GameObject::Create("Job");
  job->SetActive(false);
  engine::GameObject* holder = engine::GameObject::Create("Bullets");
  holder->SetActive(false);
  auto* manager = holder->AddComponent<BulletManager>();
  manager->maxCount = kBullets;
  manager->spawnBox = &box->transform();
  manager->simpleBullet = simple;
  manager->jobBullet = job;
  holder->SetActive(true);
  engine::Physics::SyncTransforms();
  return manager;
}

void BM_SimpleVariantStep(benchmark::State& state) {
  BulletManager* manager = BuildDemo();
  manager->DemoSimple();
  engine::World::StepFixed(2);
  for (auto _ : state) engine::World::StepFixed(1);
  state.counters["bullets"] = manager->ActiveBullets();
}
BENCHMARK(BM_SimpleVariantStep)->Unit(benchmark::kMillisecond);

void BM_JobVariantStep(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  BulletManager* manager = BuildDemo();
  manager->DemoJobs();
  engine::World::StepFixed(2);
  for (auto _ : state) engine::World::StepFixed(1);
  state.counters["bullets"] = manager->ActiveBullets();
  state.counters["threads"] = static_cast<double>(state.range(0));
  engine::Jobs::SetWorkerCount(0);
}
BENCHMARK(BM_JobVariantStep)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The jobs alone, without the rest of the engine's physics step.
void BM_JobChainOnly(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  BulletManager* manager = BuildDemo();
  manager->DemoJobs();
  engine::World::StepFixed(2);
  for (auto _ : state) manager->JobStep(0.02f);
  engine::Jobs::SetWorkerCount(0);
}
BENCHMARK(BM_JobChainOnly)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// An empty engine step with the job bullets in the scene: what the engine costs around the jobs.
void BM_EngineStepOnly(benchmark::State& state) {
  BulletManager* manager = BuildDemo();
  manager->DemoJobs();
  manager->useJobs = false;
  engine::World::StepFixed(2);
  for (auto _ : state) engine::World::StepFixed(1);
}
BENCHMARK(BM_EngineStepOnly)->Unit(benchmark::kMillisecond);

// Mean milliseconds of one physics step of a variant.
double StepMs(bool jobs, int workers, int steps) {
  engine::Jobs::SetWorkerCount(workers);
  BulletManager* manager = BuildDemo();
  if (jobs) {
    manager->DemoJobs();
  } else {
    manager->DemoSimple();
  }
  engine::World::StepFixed(3);
  const auto start = std::chrono::steady_clock::now();
  engine::World::StepFixed(steps);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / steps;
  engine::Jobs::SetWorkerCount(0);
  return ms;
}

void ReportVariants() {
  const double simple = StepMs(false, 1, 40);
  std::printf("bullets: %d bullets, per-bullet variant %.2f ms a step\n", kBullets, simple);
  for (int workers : {1, 2, 4, 8}) {
    const double jobs = StepMs(true, workers, 40);
    std::printf("bullets: job variant on %d thread%s %.2f ms a step, %.1fx the per-bullet variant%s\n", workers,
                workers == 1 ? "" : "s", jobs, simple / jobs, workers == 8 ? " (goal >= 4x)" : "");
  }
}

// [SECTION] In a window

struct WindowRun {
  std::map<std::string, double> marks;
  std::map<std::string, std::string> stats;
};

WindowRun RunWindow() {
  char folder[] = "/tmp/spacetd-effectbench-XXXXXX";
  const std::string data = mkdtemp(folder) ? folder : "/tmp";
  const std::string command = "SPACETD_ASSETS=" SPACETD_SOURCE_DIR "/assets xvfb-run -a -s '-screen 0 1280x720x24' '" SPACETD_BINARY_DIR
                              "/spacetd' --scene 5 --script '" SPACETD_SOURCE_DIR "/bench/EffectsWindowBench.txt' --data-dir '" +
                              data + "' 2>/dev/null";
  WindowRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  std::string label;
  const std::regex uptime(R"(uptime (\d+) ms)");
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    std::smatch match;
    if (line.rfind("mark ", 0) == 0) label = line.substr(5, line.find_last_not_of("\r\n") - 4);
    if (std::regex_search(line, match, uptime)) run.marks[label] = std::stod(match[1]);
    if (line.rfind("render ", 0) == 0) run.stats[label.substr(0, label.rfind(' '))] = line.substr(0, line.find(" interface"));
  }
  pclose(pipe);
  return run;
}

void ReportWindow() {
  WindowRun run = RunWindow();
  for (const char* level : {"ultra", "lowest"})
    for (const char* mode : {" instanced", " single"})
      if (!run.marks.count(level + std::string(mode) + " start") || !run.marks.count(level + std::string(mode) + " end")) {
        std::cout << "window: not measured (no display server or the run failed)\n";
        return;
      }
  auto fps = [&](const std::string& config) { return 150.0 * 1000.0 / (run.marks[config + " end"] - run.marks[config + " start"]); };
  for (const auto& [level, name] : {std::pair{"ultra", "Ultra (the default, level 5)"}, std::pair{"lowest", "Very Low (level 0)"}}) {
    const double instanced = fps(std::string(level) + " instanced"), single = fps(std::string(level) + " single");
    std::printf("window: %s, 300 ships, ~2000 particles, bloom, explosions at 1280x720: instanced drawers %.1f fps, one draw "
                "per mesh %.1f fps (goal >= 30 fps), instancing %.2fx (goal >= 5x)\n",
                name, instanced, single, instanced / single);
  }
  for (const auto& [config, line] : run.stats) std::printf("window: %s: %s\n", config.c_str(), line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  engine::HeapPages::Prefer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportVariants();
  if (!std::getenv("SPACETD_BENCH_NO_WINDOW")) ReportWindow();
  return 0;
}

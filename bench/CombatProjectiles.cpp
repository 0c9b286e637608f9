// One fixed step of a heavy battle: 2,000 player projectiles in flight against 300 enemy
// targets, each projectile casting its ray, moving, and hitting, with the hits relaunched from
// their pool as a firing weapon would. Goal: under 1 ms a step on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/PlayerController.h"
#include "core/SfxManager.h"
#include "core/ZBullet.h"
#include "core/ZHealth.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"

namespace {

using namespace spacetd;

constexpr int kProjectiles = 2000;
constexpr int kTargets = 300;
constexpr float kArena = 120;  // targets and shots within a cube of this half size

engine::Vector3 RandomPoint() {
  return {engine::Random::Range(-kArena, kArena), engine::Random::Range(-kArena, kArena),
          engine::Random::Range(-kArena, kArena)};
}

class Battle {
 public:
  Battle() {
    engine::World::Reset();
    engine::Random::InitState(7);
    for (int i = 0; i < kTargets; ++i) {
      engine::GameObject* ship = engine::GameObject::Create("Ship");
      ship->SetTag("Enemy");
      ship->SetLayer(8);
      ship->transform().SetPosition(RandomPoint());
      ship->AddComponent<engine::SphereCollider>()->SetRadius(3);
      auto* health = ship->AddComponent<ZHealth>();
      health->maxHealth = 1e9f;  // takes every hit for the whole run without dying
    }
    engine::GameObject* shot = engine::GameObject::Create("Shot");
    shot->SetActive(false);
    auto* bullet = shot->AddComponent<ZBullet>();
    bullet->hitLayer = 1u << 8;
    pool_ = SfxManager::GetInstance()->GetPool(shot, kProjectiles, false);
    for (int i = 0; i < kProjectiles; ++i) Launch();
    engine::World::StepFixed(1);
  }
  ~Battle() { engine::World::Reset(); }

  /// One fixed step, then every projectile that hit or left the arena is fired again.
  void Step() {
    engine::World::StepFixed(1);
    for (const auto& entry : pool_->list()) {
      engine::GameObject* shot = entry.Get();
      if (!shot) continue;
      if (shot->activeSelf() && engine::Vec3::SqrMagnitude(shot->transform().position()) < 3 * kArena * kArena) continue;
      shot->SetActive(false);
      Launch();
    }
  }

 private:
  void Launch() {
    engine::GameObject* shot = pool_->GetPooledObject();
    shot->transform().SetPositionAndRotation(RandomPoint(), engine::Random::RotationUniform());
    auto* bullet = shot->GetComponent<ZBullet>();
    bullet->speed = 80;
    bullet->lifeTime = 1000;
    bullet->damage = 10;
    shot->SetActive(true);
  }
  ZPoolerObjects* pool_ = nullptr;
};

void BM_FixedStep_2000Projectiles_300Targets(benchmark::State& state) {
  Battle battle;
  int hitsBefore = PlayerController::AmmoHits;
  for (auto _ : state) battle.Step();
  double steps = static_cast<double>(state.iterations());
  state.counters["hits_per_step"] = (PlayerController::AmmoHits - hitsBefore) / steps;
  state.counters["live_projectiles"] = kProjectiles;
  state.counters["targets"] = kTargets;
}
BENCHMARK(BM_FixedStep_2000Projectiles_300Targets)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

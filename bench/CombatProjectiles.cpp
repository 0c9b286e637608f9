// One fixed step of a heavy battle: player projectiles in flight against 300 enemy targets, each
// projectile casting its ray, moving, and hitting, with the hits relaunched from their pool as a
// firing weapon would. Run at 500 to 8,000 projectiles (or the counts given as arguments, e.g.
// `bench_CombatProjectiles 500 16000`), the table's per_projectile column shows the curve.
// Goals: 2,000 under 1 ms and 8,000 under 2 ms a step on one core; the cost per projectile at
// 8,000 within 1.3x of the cost at 500.
// The mixed battle adds the other player weapons to 2,000 projectiles: 200 homing rockets whose
// hits blast the bodies around them, and 50 laser beams burning their targets. Goal: under
// 1.5 ms a step on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/engine/HeapPages.h"
#include "SizeArgs.h"
#include "rounds/PlayerController.h"
#include "core/SfxManager.h"
#include "core/ZBullet.h"
#include "core/ZHealth.h"
#include "core/ZRocket.h"
#include "core/ZWeaponLaser.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/VolumetricLine.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"

namespace {

using namespace spacetd;

constexpr int kTargets = 300;
constexpr float kArena = 120;  // targets and shots within a cube of this half size

engine::Vector3 RandomPoint() {
  return {engine::Random::Range(-kArena, kArena), engine::Random::Range(-kArena, kArena),
          engine::Random::Range(-kArena, kArena)};
}

class Battle {
 public:
  explicit Battle(int projectiles, int rockets = 0, int lasers = 0) {
    engine::World::Reset();
    engine::Random::InitState(7);
    for (int i = 0; i < kTargets; ++i) {
      engine::GameObject* ship = engine::GameObject::Create("Ship");
      ship->SetTag("Enemy");
      ship->SetLayer(8);
      ship->transform().SetPosition(RandomPoint());
      ship->AddComponent<engine::SphereCollider>()->SetRadius(3);
      // Blasts push bodies; kinematic ones stay where they are for the whole run.
      ship->AddComponent<engine::Rigidbody>()->isKinematic = true;
      auto* health = ship->AddComponent<ZHealth>();
      health->maxHealth = 1e9f;  // takes every hit for the whole run without dying
      targets_.push_back(&ship->transform());
    }
    engine::GameObject* shot = engine::GameObject::Create("Shot");
    shot->SetActive(false);
    auto* bullet = shot->AddComponent<ZBullet>();
    bullet->hitLayer = 1u << 8;
    pool_ = SfxManager::GetInstance()->GetPool(shot, projectiles, false);
    for (int i = 0; i < projectiles; ++i) Launch();
    if (rockets > 0) {
      engine::GameObject* rocket = engine::GameObject::Create("Rocket");
      rocket->SetActive(false);
      auto* homing = rocket->AddComponent<ZRocket>();
      homing->hitLayer = 1u << 8;
      homing->addExplosionImpulse = homing->addExplosionDamage = true;
      homing->explosionRadiusFactor = 1;  // mass 10: a blast of 10 units
      rocketPool_ = SfxManager::GetInstance()->GetPool(rocket, rockets, false);
      for (int i = 0; i < rockets; ++i) LaunchRocket();
    }
    for (int i = 0; i < lasers; ++i) AddLaser();
    engine::World::StepFixed(1);
    // The beams exist once the lasers have started.
    for (auto& laser : lasers_) laser->Shoot(true);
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
    if (!rocketPool_) return;
    for (const auto& entry : rocketPool_->list()) {
      engine::GameObject* rocket = entry.Get();
      if (!rocket || rocket->activeSelf()) continue;
      LaunchRocket();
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
  void LaunchRocket() {
    engine::GameObject* shot = rocketPool_->GetPooledObject();
    shot->transform().SetPositionAndRotation(RandomPoint(), engine::Random::RotationUniform());
    auto* rocket = shot->GetComponent<ZRocket>();
    rocket->speed = 40;
    rocket->lifeTime = 1000;
    rocket->damage = 50;
    rocket->torque = 90;
    rocket->target = targets_[static_cast<size_t>(engine::Random::Range(0, kTargets))];
    shot->SetActive(true);
  }
  // A beam that never overheats, from a random point at a random target.
  void AddLaser() {
    engine::GameObject* beam = engine::GameObject::Create("Beam");
    beam->SetActive(false);
    beam->AddComponent<engine::VolumetricLine>();
    engine::GameObject* holder = engine::GameObject::Create("Laser");
    holder->SetActive(false);
    engine::Vector3 from = RandomPoint();
    engine::Transform* target = targets_[static_cast<size_t>(engine::Random::Range(0, kTargets))].Get();
    holder->transform().SetPositionAndRotation(from, engine::Quat::LookRotation(target->position() - from));
    auto* laser = holder->AddComponent<ZWeaponLaser>();
    laser->bulletSpawns.push_back(&holder->transform());
    laser->bulletPrefab = beam;
    laser->hitLayer = 1u << 8;
    laser->maxDistance = 400;
    laser->damagePerHit = 100;
    laser->enableHeat = false;
    holder->SetActive(true);
    lasers_.push_back(laser);
  }
  ZPoolerObjects* pool_ = nullptr;
  ZPoolerObjects* rocketPool_ = nullptr;
  std::vector<engine::Ref<engine::Transform>> targets_;
  std::vector<engine::Ref<ZWeaponLaser>> lasers_;
};

void BM_FixedStep_Projectiles_300Targets(benchmark::State& state) {
  int projectiles = static_cast<int>(state.range(0));
  Battle battle(projectiles);
  int hitsBefore = PlayerController::AmmoHits;
  for (auto _ : state) battle.Step();
  double steps = static_cast<double>(state.iterations());
  state.counters["hits_per_step"] = (PlayerController::AmmoHits - hitsBefore) / steps;
  state.counters["live_projectiles"] = projectiles;
  state.counters["targets"] = kTargets;
  // Seconds per projectile and step, printed with its unit prefix (u for microseconds, n for nanoseconds).
  state.counters["per_projectile"] =
      benchmark::Counter(projectiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FixedStep_Mixed_300Targets(benchmark::State& state) {
  Battle battle(2000, 200, 50);
  int hitsBefore = PlayerController::AmmoHits;
  for (auto _ : state) battle.Step();
  double steps = static_cast<double>(state.iterations());
  state.counters["hits_per_step"] = (PlayerController::AmmoHits - hitsBefore) / steps;
  state.counters["targets"] = kTargets;
}

}  // namespace

// Counts given on the command line (plain numbers) replace the default sizes.
int main(int argc, char** argv) {
  engine::HeapPages::Prefer();
  spacetd::bench::SizeArgs args(argc, argv, {500, 1000, 2000, 4000, 8000});
  auto* bench = benchmark::RegisterBenchmark("BM_FixedStep_Projectiles_300Targets", BM_FixedStep_Projectiles_300Targets);
  for (int64_t n : args.counts) bench->Arg(n);
  bench->Unit(benchmark::kMicrosecond)->MinTime(1.0);
  benchmark::RegisterBenchmark("BM_FixedStep_Mixed_2000Shots_200Rockets_50Lasers_300Targets", BM_FixedStep_Mixed_300Targets)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(1.0);
  return args.Run();
}

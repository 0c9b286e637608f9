// Collision world benchmark: one fixed step of a busy battle (1,000 moving colliders, their
// contacts, 5,000 short projectile rays), and the same rays through Bullet's own world query.
// Goals: our rays within 1.5x of Bullet's rayTest, the whole step under 2 ms on one core.
// The summary then runs the step at 250 to 4,000 colliders (or the counts given as arguments,
// e.g. `bench_PhysicsBench 500 8000`), five rays per collider, in a volume that grows with the
// count so that every size has the same density, and prints the cost per collider.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/HeapPages.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using engine::ColliderDesc;
using engine::ColliderId;
using engine::ContactEvent;
using engine::EShape;
using engine::PhysicsWorld;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

constexpr int kColliders = 1000;
constexpr int kRaysPerCollider = 5;
constexpr int kRays = kColliders * kRaysPerCollider;
constexpr float kRayLength = 3.0f;
constexpr float kFixedStep = 0.02f;
// The battle volume of 1,000 colliders: wide in x, shallow in y, deep in z, as enemies come in
// from far z. Other counts scale it to the same density.
const Vector3 kVolumeMin(-40.0f, -10.0f, 0.0f);
const Vector3 kVolumeMax(40.0f, 10.0f, 120.0f);

// A small fixed generator, so every run builds the same scene.
class SceneRandom {
 public:
  explicit SceneRandom(uint32_t seed) : state_(seed) {}
  float Next() {
    state_ += 0x9E3779B9u;
    uint32_t z = state_;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    return static_cast<float>(z >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
  Vector3 InVolume(const Vector3& lo, const Vector3& hi) { return {Range(lo.x, hi.x), Range(lo.y, hi.y), Range(lo.z, hi.z)}; }
  Vector3 Direction() {
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
  }
  Quaternion Rotation() {
    const float u1 = Next(), u2 = Range(0.0f, 6.2831853f), u3 = Range(0.0f, 6.2831853f);
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3));
  }

 private:
  uint32_t state_;
};

struct Mover {
  ColliderDesc desc;
  Vector3 position;
  Vector3 velocity;
  Quaternion rotation;
};

struct Ray {
  Vector3 origin;
  Vector3 direction;
};

// The scene every benchmark shares: our world, the movers in it and a fixed set of rays.
struct BattleScene {
  PhysicsWorld world;
  std::vector<Mover> movers;
  std::vector<ColliderId> ids;
  std::vector<Ray> rays;
  std::vector<ContactEvent> events;
  Vector3 volumeMin;
  Vector3 volumeMax;

  explicit BattleScene(int colliders = kColliders) {
    float scale = std::cbrt(static_cast<float>(colliders) / kColliders);
    volumeMin = kVolumeMin * scale;
    volumeMax = kVolumeMax * scale;
    SceneRandom random(20240611u);
    for (int i = 0; i < colliders; ++i) {
      Mover mover;
      if (i % 2 == 0) {
        mover.desc.shape = EShape::Sphere;
        mover.desc.radius = random.Range(0.3f, 1.0f);
      } else {
        mover.desc.shape = EShape::Box;
        mover.desc.size = {random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f)};
      }
      mover.desc.layer = i % 4 == 3 ? 9 : 8;
      mover.desc.userData = static_cast<uint64_t>(i);
      mover.position = random.InVolume(volumeMin, volumeMax);
      mover.velocity = random.Direction() * random.Range(2.0f, 10.0f);
      mover.rotation = random.Rotation();
      movers.push_back(mover);
      ids.push_back(world.Add(mover.desc, mover.position, mover.rotation));
    }
    for (int i = 0; i < colliders * kRaysPerCollider; ++i) {
      rays.push_back({random.InVolume(volumeMin, volumeMax), random.Direction()});
    }
    events.reserve(4096);
  }

  void Move() {
    for (Mover& mover : movers) {
      mover.position += mover.velocity * kFixedStep;
      for (int axis = 0; axis < 3; ++axis) {
        if (mover.position[axis] < volumeMin[axis] || mover.position[axis] > volumeMax[axis]) {
          mover.velocity[axis] = -mover.velocity[axis];
        }
      }
    }
  }

  void SetPoses() {
    for (size_t i = 0; i < movers.size(); ++i) world.SetPose(ids[i], movers[i].position, movers[i].rotation);
  }

  int CastRays() const {
    int hits = 0;
    RaycastHit hit;
    for (const Ray& ray : rays)
      hits += world.Raycast(ray.origin, ray.direction, kRayLength, PhysicsWorld::kAllLayers, hit);
    return hits;
  }

  // One fixed step as the game runs it: poses in, contacts out, then the projectiles' rays.
  int Step() {
    Move();
    SetPoses();
    world.ComputeContacts(events);
    return CastRays();
  }
};

// The same colliders at the same poses in a plain Bullet world, queried the usual way.
struct BulletScene {
  std::unique_ptr<btDefaultCollisionConfiguration> config = std::make_unique<btDefaultCollisionConfiguration>();
  std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
  std::unique_ptr<btCollisionWorld> world =
      std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), config.get());
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  const std::vector<Ray>* rays = nullptr;

  explicit BulletScene(const BattleScene& scene) : rays(&scene.rays) {
    for (const Mover& mover : scene.movers) {
      if (mover.desc.shape == EShape::Sphere) {
        shapes.push_back(std::make_unique<btSphereShape>(mover.desc.radius));
      } else {
        const Vector3 half = mover.desc.size * 0.5f;
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
      }
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shapes.back().get());
      const Quaternion& q = mover.rotation;
      object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                                            btVector3(mover.position.x, mover.position.y, mover.position.z)));
      world->addCollisionObject(object.get());
      objects.push_back(std::move(object));
    }
    world->updateAabbs();
  }

  ~BulletScene() {
    for (auto& object : objects) world->removeCollisionObject(object.get());
  }

  int CastRays() const {
    int hits = 0;
    for (const Ray& ray : *rays) {
      const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
      const Vector3 end = ray.origin + ray.direction * kRayLength;
      const btVector3 to(end.x, end.y, end.z);
      btCollisionWorld::ClosestRayResultCallback callback(from, to);
      world->rayTest(from, to, callback);
      hits += callback.hasHit();
    }
    return hits;
  }
};

BattleScene& Scene() {
  static BattleScene scene;
  return scene;
}

// [SECTION] Google Benchmark cases

void BM_FixedStep(benchmark::State& state) {
  BattleScene& scene = Scene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Step());
  state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

void BM_Poses(benchmark::State& state) {
  BattleScene& scene = Scene();
  for (auto _ : state) {
    scene.Move();
    scene.SetPoses();
  }
}
BENCHMARK(BM_Poses)->Unit(benchmark::kMicrosecond);

void BM_PosesAndContacts(benchmark::State& state) {
  BattleScene& scene = Scene();
  for (auto _ : state) {
    scene.Move();
    scene.SetPoses();
    scene.world.ComputeContacts(scene.events);
    benchmark::DoNotOptimize(scene.events.data());
  }
}
BENCHMARK(BM_PosesAndContacts)->Unit(benchmark::kMicrosecond);

void BM_RaysOurs(benchmark::State& state) {
  BattleScene& scene = Scene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.CastRays());
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaysOurs)->Unit(benchmark::kMicrosecond);

void BM_RaysBullet(benchmark::State& state) {
  BulletScene bullet(Scene());
  for (auto _ : state) benchmark::DoNotOptimize(bullet.CastRays());
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaysBullet)->Unit(benchmark::kMicrosecond);

// [SECTION] Summary

template <class Work>
double MedianSeconds(int repeats, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Both worlds must agree before their speeds mean anything. Ours skips the collider a ray
// starts in, Bullet's does not; Bullet's convex cast stops a little short of surfaces and
// reports some rays that pass just outside a box edge as hits.
void PrintAgreement(const BattleScene& scene, const BulletScene& bullet) {
  int ours = 0, theirs = 0, startInside = 0, other = 0;
  float worst = 0.0f;
  for (const Ray& ray : scene.rays) {
    RaycastHit hit;
    const bool a = scene.world.Raycast(ray.origin, ray.direction, kRayLength, PhysicsWorld::kAllLayers, hit);
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const Vector3 end = ray.origin + ray.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    bullet.world->rayTest(from, to, callback);
    const bool b = callback.hasHit();
    ours += a;
    theirs += b;
    if (a == b) {
      if (a) worst = std::max(worst, std::fabs(hit.distance - callback.m_closestHitFraction * kRayLength));
    } else if (scene.world.CheckSphere(ray.origin, 0.0f, PhysicsWorld::kAllLayers)) {
      ++startInside;
    } else {
      ++other;
    }
  }
  std::printf(
      "[physics] rays hitting: ours %d, Bullet %d; disagreeing: %d starting inside a collider, %d others; "
      "largest distance gap %.4f (Bullet stops short)\n",
      ours, theirs, startInside, other, worst);
}

void PrintSummary() {
  BattleScene& scene = Scene();
  for (int i = 0; i < 20; ++i) scene.Step();
  const double step = MedianSeconds(101, [&] { benchmark::DoNotOptimize(scene.Step()); });
  int contacts = 0;
  for (const ContactEvent& event : scene.events) contacts += event.phase != engine::EContactPhase::Exit;

  BulletScene bullet(scene);
  const double ours = MedianSeconds(51, [&] { benchmark::DoNotOptimize(scene.CastRays()); });
  const double theirs = MedianSeconds(51, [&] { benchmark::DoNotOptimize(bullet.CastRays()); });
  const double oursNs = ours * 1e9 / kRays;
  const double theirsNs = theirs * 1e9 / kRays;

  std::printf("\n[physics] %d colliders, %d rays of %.0f units, %d touching pairs in the last step\n", kColliders,
              kRays, kRayLength, contacts);
  std::printf("[physics] fixed step (poses, contacts, rays): %.1f us (goal < 2000 us)\n", step * 1e6);
  std::printf("[physics] ray: ours %.1f ns, Bullet rayTest %.1f ns, ratio ours/Bullet %.2f (goal <= 1.5)\n", oursNs,
              theirsNs, oursNs / theirsNs);
  PrintAgreement(scene, bullet);
}

// The step at each count, median of repeated steps after a warm-up.
void PrintCurve(const std::vector<int>& counts) {
  std::printf("\n| colliders (%d rays each) |", kRaysPerCollider);
  for (int count : counts) std::printf(" %d |", count);
  std::printf("\n|---|");
  for (size_t i = 0; i < counts.size(); ++i) std::printf("---|");
  std::vector<double> steps;
  for (int count : counts) {
    BattleScene scene(count);
    for (int i = 0; i < 20; ++i) scene.Step();
    steps.push_back(MedianSeconds(51, [&] { benchmark::DoNotOptimize(scene.Step()); }) * 1e6);
  }
  std::printf("\n| us per step |");
  for (double step : steps) std::printf(" %.0f |", step);
  std::printf("\n| us per collider |");
  for (size_t i = 0; i < counts.size(); ++i) std::printf(" %.3f |", steps[i] / counts[i]);
  std::printf("\n[physics] per collider at %d is %.2fx the cost at %d\n", counts.back(),
              (steps.back() / counts.back()) / (steps.front() / counts.front()), counts.front());
}

}  // namespace

// Counts given on the command line (plain numbers) replace the curve's default collider counts.
int main(int argc, char** argv) {
  engine::HeapPages::Prefer();
  std::vector<int> counts;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    char* end = nullptr;
    long value = i > 0 ? std::strtol(argv[i], &end, 10) : 0;
    if (i > 0 && end && *end == '\0' && value > 0 && value <= 1000000)
      counts.push_back(static_cast<int>(value));
    else
      rest.push_back(argv[i]);
  }
  if (counts.empty()) counts = {250, 500, 1000, 2000, 4000};
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  PrintCurve(counts);
  return 0;
}

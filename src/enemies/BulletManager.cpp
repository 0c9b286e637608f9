// BulletManager.
#include "enemies/BulletManager.h"

#include <atomic>

#include "enemies/MeshDrawer.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/jobs/Jobs.h"
#include "platform/math/Random.h"

namespace spacetd {

namespace {

// Keeps up to maxCount pooled bullets in a box and moves them in one of two ways. DemoSimple hands
// each bullet its own speed and box; DemoJobs fills arrays that JobStep works through on every
// physics step. Both call Init, which sizes those arrays once, and DropPool, which ends the
// previous run. In the jobs variant, entry i of listBullets, velocities, speeds and targets
// belongs to the same bullet. Update then draws the matrices of the latest step.
constexpr int kRaysPerJob = 32;
constexpr int kTransformsPerJob = 64;
constexpr float kBulletScale = 0.2f;

// Random numbers the worker threads may draw: a hash of the step, the bullet and a counter, so
// the run is the same whatever the number of threads.
struct JobRandom {
  uint64_t state;
  // Step and index are multiplied by different odd constants before the XOR, so neighbouring
  // bullets and successive steps start from different states.
  JobRandom(uint64_t step, uint64_t index) : state((step * 0x9E3779B97F4A7C15ull) ^ (index * 0xBF58476D1CE4E5B9ull) ^ 0x94D049BB133111EBull) {}
  float Value() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 24 bits, which a float holds exactly, so the result lies in [0, 1) and
    // never rounds up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Value(); }
  engine::Quaternion Rotation() {
    // Uniform rotation from three uniform values (Shoemake).
    const float u1 = Value(), u2 = Value() * 6.2831853f, u3 = Value() * 6.2831853f;
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return engine::Quat::Normalize(engine::Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
  }
};

}  // namespace

// Copies the designer data only. The pool, lists, arrays and initiated_ start fresh, so a copy
// builds its own on its first Init.
BulletManager::BulletManager(const BulletManager& other)
    : engine::Component(other),
      mesh(other.mesh),
      material(other.material),
      useGraphics(other.useGraphics),
      maxCount(other.maxCount),
      minSpeed(other.minSpeed),
      maxSpeed(other.maxSpeed),
      spawnBox(other.spawnBox),
      simpleBullet(other.simpleBullet),
      jobBullet(other.jobBullet),
      layerMask(other.layerMask) {}

// An instance registered by Awake is returned as it is, without Init; only one found by the search
// is initialised here. The demo methods therefore call Init themselves.
BulletManager* BulletManager::GetInstance() {
  if (BulletManager* registered = instance_.Get()) return registered;
  BulletManager* found = engine::World::FindObjectOfType<BulletManager>();
  if (found) {
    instance_ = found;
    found->Init();
  }
  return found;
}

void BulletManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

// Runs once. A later change of maxCount does not resize the arrays, so it must not grow past the
// value seen here.
void BulletManager::Init() {
  if (initiated_) return;
  initiated_ = true;
  if (engine::Transform* box = spawnBox.Get()) {
    // The scale is the full edge length: centre 10 and scale 4 give 8 to 12. Without a box both
    // corners keep their values.
    minPos = box->position() - box->localScale() * 0.5f;
    maxPos = box->position() + box->localScale() * 0.5f;
  }
  // A negative count would become a huge size_t, so it is raised to 0 first.
  const size_t count = static_cast<size_t>(std::max(0, maxCount));
  velocities.assign(count, engine::Vector3(0, 0, 0));
  speeds.assign(count, 0.0f);
  targets.assign(count, engine::Vector3(0, 0, 0));
  renderMatrices.assign(count, engine::Matrix4(0.0f));
  renderMatrixArray.assign(count, engine::Matrix4(0.0f));
}

void BulletManager::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here and must not unregister the real
  // instance.
  if (instance_.Get() == this) instance_ = nullptr;
  DropPool();
  velocities.clear();
  speeds.clear();
  targets.clear();
  renderMatrices.clear();
}

engine::Vector3 BulletManager::RandomPoint() const {
  return {engine::Random::Range(minPos.x, maxPos.x), engine::Random::Range(minPos.y, maxPos.y),
          engine::Random::Range(minPos.z, maxPos.z)};
}

void BulletManager::RandPos(engine::Transform& t) const {
  t.SetPositionAndRotation(RandomPoint(), engine::Random::RotationUniform());
}

// The lists refer to the pool's copies, so they are emptied together with it.
void BulletManager::DropPool() {
  if (poolBullets_) poolBullets_->Clear();
  poolBullets_.reset();
  listSimple.clear();
  listBullets.clear();
}

void BulletManager::DemoSimple() {
  Init();
  // Stops JobStep and the instanced drawing, and makes the counters read listSimple.
  useJobs = false;
  grInited = false;
  DropPool();
  respawns_ = 0;
  engine::GameObject* source = simpleBullet.Get();
  if (!source) return;
  poolBullets_ = std::make_unique<ZPoolerObjects>(source, maxCount);
  for (int i = 0; i < maxCount; ++i) {
    engine::GameObject* copy = poolBullets_->GetPooledObject();
    RandPos(copy->transform());
    auto* bullet = copy->GetOrAddComponent<SimpleBullet>();
    bullet->speed = engine::Random::Range(minSpeed, maxSpeed);
    bullet->minPos = minPos;
    bullet->maxPos = maxPos;
    bullet->layerMask = layerMask;
    copy->SetActive(true);
    listSimple.emplace_back(bullet);
  }
}

void BulletManager::DemoJobs() {
  Init();
  DropPool();
  respawns_ = 0;
  // The step number seeds JobRandom, so each run of the jobs variant starts its respawn sequence
  // from the beginning.
  stepCount_ = 0;
  engine::GameObject* source = jobBullet.Get();
  if (!source) return;
  poolBullets_ = std::make_unique<ZPoolerObjects>(source, maxCount);
  for (int i = 0; i < maxCount; ++i) {
    const size_t at = static_cast<size_t>(i);
    engine::GameObject* copy = poolBullets_->GetPooledObject();
    copy->transform().SetPosition(RandomPoint());
    speeds[at] = engine::Random::Range(minSpeed, maxSpeed);
    velocities[at] = engine::Random::OnUnitSphere() * speeds[at];
    targets[at] = RandomPoint();
    copy->transform().SetRotation(engine::Quat::LookRotation(velocities[at]));
    auto* bullet = copy->GetOrAddComponent<JobBullet>();
    copy->SetActive(true);
    listBullets.emplace_back(bullet);
  }
  useJobs = true;
}

// The jobs variant keeps one total; the other sums the bullets' own counters and skips bullets
// that are gone.
int64_t BulletManager::respawns() const {
  if (useJobs) return respawns_;
  int64_t total = 0;
  for (const auto& bullet : listSimple)
    if (const SimpleBullet* b = bullet.Get()) total += b->respawns;
  return total;
}

int BulletManager::ActiveBullets() const {
  return static_cast<int>(useJobs ? listBullets.size() : listSimple.size());
}

void BulletManager::FixedUpdate() {
  if (useJobs) JobStep(engine::Time::fixedDeltaTime());
}

void BulletManager::JobStep(float deltaTime) {
  // Stays within both the configured count and the bullets really created; before DemoJobs has
  // filled the list this is 0.
  const int count = std::min(maxCount, static_cast<int>(listBullets.size()));
  if (count <= 0) return;
  // Every entry of the three arrays is written below before it is read.
  if (hits_.size() < static_cast<size_t>(count)) {
    // The arrays only grow and may be longer than count, so the loops below go by count, not by
    // size().
    hits_.resize(static_cast<size_t>(count));
    commands_.resize(static_cast<size_t>(count));
    transforms_.resize(static_cast<size_t>(count));
  }
  std::vector<engine::RaycastHit>& hits = hits_;
  std::vector<engine::RaycastCommand>& commands = commands_;
  std::vector<engine::Transform*>& transforms = transforms_;

  // Gather the transforms and prepare the ray casts: one second of flight ahead of each bullet.
  engine::Jobs::ParallelFor(count, kTransformsPerJob, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const size_t at = static_cast<size_t>(i);
      JobBullet* bullet = listBullets[at].Get();
      transforms[at] = bullet ? bullet->transform() : nullptr;
      engine::RaycastCommand& command = commands[at];
      command.origin = transforms[at] ? transforms[at]->position() : engine::Vector3(0, 0, 0);
      command.direction = velocities[at];
      // A bullet that is gone gets a negative distance; its hit is not used, as the move loop
      // skips null transforms.
      command.maxDistance = transforms[at] ? speeds[at] : -1.0f;
      command.layerMask = layerMask;
    }
  });

  // One batch of ray casts over the collision world.
  const engine::PhysicsWorld& world = engine::Physics::World();
  world.PrepareQueries();
  engine::Jobs::ParallelFor(count, kRaysPerJob, [&](int begin, int end) {
    // Each job reads and writes its own slice, so the shared arrays need no lock.
    world.RaycastBatch(commands.data() + begin, end - begin, hits.data() + begin);
  });

  // Move the bullets.
  const uint64_t step = ++stepCount_;
  // Each job counts in a local variable and adds it once, so the threads rarely meet at the
  // atomic.
  std::atomic<int64_t> respawned{0};
  engine::Jobs::ParallelFor(count, kTransformsPerJob, [&](int begin, int end) {
    int64_t local = 0;
    for (int i = begin; i < end; ++i) {
      const size_t at = static_cast<size_t>(i);
      engine::Transform* t = transforms[at];
      if (!t) continue;
      engine::Vector3 position = t->position();
      engine::Quaternion rotation = t->rotation();
      // A normal of nonzero length marks a hit; the bullet then respawns instead of moving.
      if (engine::Vec3::SqrMagnitude(hits[at].normal) >= 1e-10f) {
        JobRandom random(step, at);
        // Braces evaluate left to right, which fixes the order of the draws and keeps the result
        // repeatable.
        position = {random.Range(minPos.x, maxPos.x), random.Range(minPos.y, maxPos.y), random.Range(minPos.z, maxPos.z)};
        rotation = random.Rotation();
        ++local;
      } else {
        // Within about 0.71 units of its target (0.5 squared) a bullet keeps its heading, since
        // the direction to a point so near is unstable.
        if (engine::Vec3::SqrMagnitude(targets[at] - position) >= 0.5f) {
          // At most 180 degrees per second: a step of 0.02 s turns the bullet by up to 3.6
          // degrees.
          rotation = engine::Quat::RotateTowards(rotation, engine::Quat::LookRotation(targets[at] - position), 180.0f * deltaTime);
          // Rebuilt from the rotation, so the velocity keeps the length speeds[at] however often
          // it turns.
          velocities[at] = rotation * engine::Vector3(0, 0, 1) * speeds[at];
        }
        position = WrapInBox(position + velocities[at] * deltaTime, minPos, maxPos);
      }
      t->SetPositionAndRotation(position, rotation);
      renderMatrices[at] = engine::Mat4::TRS(position, rotation, engine::Vector3(kBulletScale));
    }
    respawned += local;
  });
  respawns_ += respawned.load();

  if (useGraphics) {
    // Only the first count matrices are copied, so unused entries at the end are not drawn.
    renderMatrixArray.assign(renderMatrices.begin(), renderMatrices.begin() + count);
    grInited = true;
  }
}

void BulletManager::Update() {
  if (useGraphics && grInited && useJobs) MeshDrawer::DrawInstanced(mesh, material, renderMatrixArray);
}

}  // namespace spacetd

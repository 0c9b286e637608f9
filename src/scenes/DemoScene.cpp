// The demo scene: drones orbit a beacon, a routine launches pooled probes at random headings,
// and every fixed step folds the poses and the random state into a trace hash.
#include "scenes/DemoScene.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/RenderSettings.h"
#include "scenes/SceneTable.h"

namespace spacetd {

namespace {

// Simulates drones and short-lived probes, and reduces their motion to one number that shows
// whether two runs matched. BuildDemoScene resets the two counters below, builds the objects and
// registers the end-of-run report. From then on DemoOrbit and DemoProbe move their own objects
// each fixed step, while DemoDirector launches probes from its routine and mixes what it sees into
// the shared hash. The hash depends on order, so changing the order of the folds or of the random
// draws changes the result even if the picture looks the same.
uint64_t traceHash = 0;
int launched = 0;

// Xors in one byte and then multiplies, the FNV-1a step, wrapping modulo 2^64. Bytes are taken by
// shifting, lowest first, so the result does not depend on the machine's byte order.
void FoldBits(uint32_t bits) {
  for (int i = 0; i < 4; ++i) {
    traceHash ^= (bits >> (8 * i)) & 0xff;
    traceHash *= 1099511628211ull;
  }
}

void Fold(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  FoldBits(bits);
}

void FoldPose(const engine::Transform& t) {
  engine::Vector3 p = t.position();
  Fold(p.x);
  Fold(p.y);
  Fold(p.z);
  engine::Quaternion q = t.rotation();
  for (float v : {q.x, q.y, q.z, q.w}) Fold(v);
}

class DemoOrbit : public engine::Component {
  ENGINE_COMPONENT(DemoOrbit)
 public:
  float radius = 10;
  float degreesPerSecond = 30;
  float angle = 0;
  void FixedUpdate() override {
    angle += degreesPerSecond * engine::Time::deltaTime();
    transform()->SetLocalPosition(engine::Quat::Euler(0, angle, 0) * engine::Vector3(0, 0, radius));
    // The extra 90 degrees turn the drone's forward axis along the circle's tangent, its direction
    // of travel while degreesPerSecond is positive.
    transform()->SetLocalRotation(engine::Quat::Euler(0, angle + 90, 0));
  }
};

class DemoProbe : public engine::Component {
  ENGINE_COMPONENT(DemoProbe)
 public:
  engine::Vector3 velocity{0, 0, 0};
  // Seconds left. Launch must refill it on every reuse, since an expired probe still holds a value
  // at or below zero.
  float life = 0;
  void FixedUpdate() override {
    transform()->SetPosition(transform()->position() + velocity * engine::Time::deltaTime());
    life -= engine::Time::deltaTime();
    if (life <= 0) gameObject()->SetActive(false);  // back to the pool
  }
};

class DemoDirector : public engine::Component {
  ENGINE_COMPONENT(DemoDirector)
 public:
  engine::Ref<engine::GameObject> probeTemplate;
  std::vector<engine::Ref<engine::GameObject>> pool;
  std::vector<engine::Ref<engine::Transform>> tracked;

  void Start() override { StartRoutine(Launch()); }
  void FixedUpdate() override {
    for (auto& ref : pool)
      if (ref && ref->activeInHierarchy()) FoldPose(ref->transform());
    for (auto& t : tracked)
      if (t) FoldPose(*t);
    // Folding the generator's state also catches a run that made a different number of draws while
    // its poses still agree.
    engine::Random::State random = engine::Random::GetState();
    for (uint32_t word : {random.s0, random.s1, random.s2, random.s3}) FoldBits(word);
  }

  engine::Routine Launch() {
    for (;;) {
      // One launch per 0.25 s and lives of at most 3 s leave about 3 / 0.25 = 12 probes out at
      // once, so the pool stops growing near that size.
      co_await engine::Wait::Seconds(0.25);
      engine::GameObject* probe = Take();
      auto* p = probe->GetComponent<DemoProbe>();
      p->velocity = engine::Random::OnUnitSphere() * engine::Random::Range(5.0f, 15.0f);
      p->life = engine::Random::Range(1.0f, 3.0f);
      probe->transform().SetPosition(engine::Vector3(0, 0, 0));
      probe->SetActive(true);
      ++launched;
    }
  }

  // Hands out the first inactive probe in creation order and grows the pool only when all are in
  // use. A pooled probe is not reserved: until the caller activates it, another call would return
  // the same one.
  engine::GameObject* Take() {
    for (auto& ref : pool)
      if (ref && !ref->activeSelf()) return ref.Get();
    engine::GameObject* copy = engine::Instantiate(probeTemplate.Get());
    pool.push_back(copy);
    return copy;
  }
};

}  // namespace

uint64_t DemoTraceHash() { return traceHash; }

void BuildDemoScene() {
  traceHash = 1469598103934665603ull;
  launched = 0;
  // A camera above and behind the beacon, so a window shows the orbits.
  engine::GameObject* eye = engine::GameObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>();
  eye->transform().SetPosition({0, 18, -34});
  eye->transform().LookAt(engine::Vector3(0, 0, 0));
  engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Space");
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->AddComponent<engine::Light>();
  sun->transform().SetRotation(engine::Quat::Euler(50, 30, 0));

  engine::GameObject* beacon = engine::GameObject::Create("Beacon");
  engine::ModelLibrary::Build("Station", beacon);
  auto* director = beacon->AddComponent<DemoDirector>();

  engine::GameObject* probe = engine::GameObject::Create("Probe");
  probe->AddComponent<DemoProbe>();
  probe->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Icosphere1"));
  probe->AddComponent<engine::MeshRenderer>();
  probe->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
  // The template stays inactive and outside the pool, so it is never launched or folded itself.
  probe->SetActive(false);
  director->probeTemplate = probe;

  for (int i = 0; i < 6; ++i) {
    engine::GameObject* drone = engine::GameObject::Create("Drone" + std::to_string(i), beacon);
    engine::ModelLibrary::Build("Fighter", drone);
    auto* orbit = drone->AddComponent<DemoOrbit>();
    orbit->radius = 6.0f + 2.0f * static_cast<float>(i);
    // These draws happen while the scene is built, so the random seed has to be set beforehand for
    // the orbits to repeat.
    orbit->degreesPerSecond = engine::Random::Range(20.0f, 60.0f);
    orbit->angle = engine::Random::Range(0.0f, 360.0f);
    director->tracked.push_back(&drone->transform());
  }

  SetRunReporter([](std::ostream& out) {
    // A separate stream keeps the hex and fill settings from leaking into the caller's stream.
    std::ostringstream hash;
    hash << std::hex << std::setw(16) << std::setfill('0') << traceHash;
    out << "demo: " << launched << " probes launched, trace hash " << hash.str() << "\n";
  });
}

}  // namespace spacetd

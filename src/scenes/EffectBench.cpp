// The "effectbench" script command.
#include "scenes/EffectBench.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "enemies/MeshInstance.h"
#include "core/ZBoozinga.h"
#include "host/ScriptRunner.h"
#include "platform/math/Random.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

namespace {

// Builds a drawing load on demand and replaces it on each new call. The command checks its
// arguments, removes the previous bench, lays out a grid of ships, passes each model through
// Prepare for the chosen drawing mode, then adds an ember cloud and the component that sets off
// explosions. Ships, embers and that component hang under one named root, which is how the next
// call finds and removes them together.
constexpr const char* kRootName = "EffectBench";
const char* const kModels[] = {"Fighter", "Frigate", "Cruiser"};

// Keeps explosions going off among the bench's ships.
class BenchBooms : public engine::Component {
  ENGINE_COMPONENT(BenchBooms)
 public:
  void Start() override {
    InvokeRepeating([] {
      // This box overlaps the ship grid and the ember cloud, so the explosions go off among them.
      const engine::Vector3 at(engine::Random::Range(-90.0f, 90.0f), engine::Random::Range(-10.0f, 40.0f),
                               engine::Random::Range(60.0f, 200.0f));
      ZBoozinga::ActivateBigBoom(at, 4, 7);
      ZBoozinga::ActivateSmallSparkles(at + engine::Vector3(3, 0, 0), 2, 3);
    }, 0.05f, 0.1f);
  }
};

// Every renderer of the model becomes an instanced drawer's object, or keeps its own material
// copy, which the renderer cannot batch with any other.
void Prepare(engine::GameObject* model, bool instanced) {
  for (engine::MeshRenderer* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    if (!instanced) {
      // Called only for its side effect of giving the renderer its own material copy; the result
      // is not needed.
      renderer->material();
      continue;
    }
    auto* filter = renderer->gameObject()->GetComponent<engine::MeshFilter>();
    if (!filter) continue;
    engine::GameObject* holder = renderer->gameObject();
    // The holder is off while the drawer is added, so the mesh and material are already set when
    // it is switched on again.
    holder->SetActive(false);
    auto* drawn = holder->AddComponent<MeshInstance>();
    drawn->mesh = filter->sharedMesh();
    drawn->material = renderer->sharedMaterial();
    // Without this the mesh would be drawn twice, by the renderer and by the drawer.
    renderer->SetEnabled(false);
    holder->SetActive(true);
  }
}

bool EffectBench(const ScriptLine& line, ScriptContext& context, std::string& error) {
  // Text that is not a number reads as 0, which gives no ships here and one particle on the next
  // line.
  const int ships = std::max(0, std::atoi(line.args[0].c_str()));
  const int particles = std::max(1, std::atoi(line.args[1].c_str()));
  const std::string mode = line.args[2];
  // Checked before the old bench is removed, so a mistyped mode leaves the running one in place.
  if (mode != "instanced" && mode != "single") return error = "effectbench <ships> <particles> instanced|single", false;
  if (engine::GameObject* old = engine::GameObject::Find(kRootName)) engine::DestroyImmediate(old);
  engine::GameObject* root = engine::GameObject::Create(kRootName);
  for (int i = 0; i < ships; ++i) {
    engine::GameObject* ship = engine::GameObject::Create("Ship " + std::to_string(i), root);
    // Twenty ships to a row, with heights repeating every five rows. Ship 47 gets column 7 and row
    // 2, which puts it at x = -25, y = 13, z = 80.
    const int column = i % 20, row = i / 20;
    ship->transform().SetPositionAndRotation({-95.0f + column * 10.0f, -5.0f + (row % 5) * 9.0f, 60.0f + row * 10.0f},
                                             engine::Quat::Euler(0, 180, 0));
    if (engine::GameObject* model = engine::ModelLibrary::Build(kModels[i % 3], ship)) {
      model->transform().SetLocalScale(engine::Vector3(i % 3 == 0 ? 2.0f : 1.0f));
      Prepare(model, mode == "instanced");
    }
  }
  // A cloud of embers that keeps about `particles` alive.
  auto* embers = engine::GameObject::Create("Embers", root)->AddComponent<engine::ParticleSystem>();
  embers->transform()->SetPosition({0, 15, 120});
  embers->main.maxParticles = particles;
  embers->main.startLifetime = 2.0f;
  embers->main.startSpeed = engine::MinMaxFloat(2, 8);
  embers->main.startSize = engine::MinMaxFloat(0.3f, 0.8f);
  embers->main.startColor = engine::MinMaxColor(engine::Color(1, 0.6f, 0.2f, 1));
  // Rate times the 2 s lifetime gives the number alive: for 1000 particles, 500 per second over 2
  // s.
  embers->emission.rateOverTime = particles / 2.0f;
  embers->shape.shapeType = engine::EParticleShape::Box;
  embers->shape.boxSize = {180, 40, 140};
  // Runs one full lifetime ahead, so the cloud starts at its full count instead of building up
  // during the measurement.
  embers->Simulate(2.0f);
  root->AddComponent<BenchBooms>();
  context.Out() << "effectbench " << ships << " ships, " << particles << " particles, " << mode << "\n";
  return true;
}

const bool kRegistered = [] {
  ScriptRunner::Register("effectbench", {3, 3, "effectbench <ships> <particles> instanced|single", EffectBench});
  return true;
}();

}  // namespace

// Registration happens in the static initializer above; calling this gives other code a reference
// to this file, so a linker does not drop it from a static library.
void RegisterEffectBenchCommand() { (void)kRegistered; }

}  // namespace spacetd

// GraphicsCheckScene: the objects, and the commands that apply graphics settings.
#include "backend/GraphicsCheckScene.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "enemies/MobileBloom.h"
#include "frontend/SettingsFlat.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace backend {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vector3;

// The floor box is 0.2 thick and centred 0.1 below this, so its upper face lies at 0. The shadow
// marker is worked out against the same height.
constexpr float kFloorTop = 0.0f;
const Vector3 kBlockAt(-2.2f, 1.6f, 0.5f);

std::shared_ptr<Material> Lit(const Color& color, float gloss) {
  auto material = Material::Create("Standard");
  material->SetColor(color);
  material->SetFloat("_Glossiness", gloss);
  return material;
}

// Hands back the renderer, because callers go on to hide the box or turn it through the renderer's
// transform; no rotation is set here.
engine::MeshRenderer* Box(const char* name, const Vector3& at, const Vector3& scale, std::shared_ptr<Material> material) {
  GameObject* object = GameObject::Create(name);
  object->transform().SetPosition(at);
  object->transform().SetLocalScale(scale);
  object->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::string("Cube"));
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(std::move(material));
  return renderer;
}

// Passed to LoadScene by the "graphicscheck" command. The settings are loaded before anything is
// built, so a later "graphics" command changes loaded values.
void BuildGraphicsCheckScene() {
  spacetd::SettingsFlat::InitLoad();
  engine::RenderSettings::skybox = nullptr;
  engine::RenderSettings::ambientLight = Color(0.22f, 0.24f, 0.3f, 1.0f);

  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetPosition(Vector3(0.0f, 5.0f, -9.0f));
  camera->transform().LookAt(Vector3(0.0f, 0.6f, 1.0f));
  auto* lens = camera->AddComponent<engine::Camera>();
  lens->fieldOfView = 60.0f;
  lens->clearFlags = engine::ECameraClearFlags::SolidColor;
  lens->backgroundColor = Color(0.03f, 0.04f, 0.08f, 1.0f);
  // "graphics" reads the bloom back through MobileBloom::Instance() and prints 0 when there is no
  // active one.
  camera->AddComponent<spacetd::MobileBloom>();

  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles(Vector3(55.0f, 25.0f, 0.0f));
  auto* light = sun->AddComponent<engine::Light>();
  light->color = Color(1.0f, 0.96f, 0.9f, 1.0f);
  light->intensity = 1.1f;
  light->shadows = engine::ELightShadows::Soft;

  Box("Floor", Vector3(0.0f, kFloorTop - 0.1f, 2.0f), Vector3(16.0f, 0.2f, 12.0f), Lit(Color(0.34f, 0.34f, 0.33f, 1.0f), 0.2f));
  Box("Block", kBlockAt, Vector3(1.4f), Lit(Color(0.25f, 0.45f, 0.85f, 1.0f), 0.5f));
  // Where the sun's ray through the block's centre meets the floor; marked, not drawn.
  const Vector3 down = sun->transform().forward();
  // Follows the ray from the block's centre until its height reaches the floor. With the sun
  // pitched 55 degrees down.y is about -0.82, so the factor is -1.6 / -0.82, about 1.95, and the
  // spot lands near (-1.73, 0, 1.52). The sun must point below the horizon: at down.y = 0 the
  // division has no finite result.
  const Vector3 spot = kBlockAt + down * ((kFloorTop - kBlockAt.y) / down.y);
  Box("ShadowSpot", spot, Vector3(0.8f, 0.01f, 0.8f), Lit(Color::black, 0.0f))->SetEnabled(false);
  // A thin bar across the floor at a slant: stair steps along its edges without anti-aliasing.
  engine::MeshRenderer* bar = Box("Bar", Vector3(2.2f, 0.05f, -2.0f), Vector3(5.0f, 0.1f, 0.12f), Lit(Color(0.1f, 0.1f, 0.12f, 1.0f), 0.2f));
  // Without the slant the bar would run level across the picture, and its edges would show hardly
  // any steps.
  bar->transform()->SetEulerAngles(Vector3(0.0f, 17.0f, 0.0f));

  auto glow = Lit(Color(1.0f, 0.7f, 0.3f, 1.0f), 0.8f);
  glow->SetColor("_EmissionColor", Color(2.2f, 1.4f, 0.5f, 1.0f));
  GameObject* sphere = GameObject::Create("Glow");
  sphere->transform().SetPosition(Vector3(2.6f, 1.6f, 2.0f));
  sphere->transform().SetLocalScale(Vector3(1.2f));
  sphere->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::string("Sphere"));
  sphere->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(glow);

  GameObject* fountain = GameObject::Create("Sparks");
  fountain->transform().SetPosition(Vector3(-0.2f, 0.2f, 4.5f));
  // Pitching by -90 turns the forward axis straight up, so the cone of sparks sprays upward.
  fountain->transform().SetEulerAngles(Vector3(-90.0f, 0.0f, 0.0f));
  auto* sparks = fountain->AddComponent<engine::ParticleSystem>();
  sparks->main.startLifetime = engine::MinMaxFloat(1.2f, 1.8f);
  sparks->main.startSpeed = engine::MinMaxFloat(2.0f, 3.5f);
  sparks->main.startSize = engine::MinMaxFloat(0.12f, 0.25f);
  sparks->main.startColor = engine::MinMaxColor(Color(0.3f, 1.0f, 0.6f, 1.0f), Color(0.6f, 1.0f, 0.9f, 1.0f));
  sparks->main.gravityModifier = 0.35f;
  sparks->main.simulationSpace = engine::EParticleSimulationSpace::World;
  // At 240 a second, living 1.2 to 1.8 s, the fountain settles at roughly 360 sparks.
  sparks->emission.rateOverTime = 240.0f;
  sparks->shape.angle = 25.0f;
  sparks->shape.radius = 0.3f;
}

// Takes the text only if strtof uses it to the end: "0.5" passes, "0.5x" and an empty argument
// fail with a message in error. out is written even on failure, so callers must check the result
// first.
bool ParseFloat(const std::string& text, float& out, std::string& error) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end) return error = "not a number: " + text, false;
  return true;
}

// Parses the three arguments before touching a setting, so one bad number leaves the graphics as
// they were. args is indexed without a size check and relies on the counts given at registration.
bool Graphics(const spacetd::ScriptLine& line, spacetd::ScriptContext& context, std::string& error) {
  float quality = 0, shadows = 0, bloom = 0;
  if (!ParseFloat(line.args[0], quality, error) || !ParseFloat(line.args[1], shadows, error) ||
      !ParseFloat(line.args[2], bloom, error))
    return false;
  // The cast drops the fraction: 2.9 selects level 2.
  spacetd::SettingsFlat::GraphicsQuality = static_cast<int>(quality);
  spacetd::SettingsFlat::Shadows = shadows != 0.0f;
  spacetd::SettingsFlat::Bloom = bloom;
  spacetd::SettingsFlat::ApplyGraphics();
  const spacetd::MobileBloom* mainBloom = spacetd::MobileBloom::Instance();
  // Prints what QualitySettings and the bloom component report after applying, not the arguments,
  // so the line shows what took effect.
  context.Out() << "graphics quality " << engine::QualitySettings::GetQualityLevel() << " ("
                << engine::QualitySettings::LevelName(engine::QualitySettings::GetQualityLevel()) << ") shadows "
                << (engine::QualitySettings::shadows ? 1 : 0) << " bloom "
                << (mainBloom && mainBloom->isActiveAndEnabled() ? mainBloom->BloomValue() : 0.0f) << " frameRate "
                << engine::Application::targetFrameRate << "\n";
  return true;
}

// Adds user and system time of the whole process. Microseconds are summed before dividing: 2 s
// 700000 us and 0 s 500000 us give 2 + 1.2 = 3.2. FrameTime uses only the difference of two
// readings.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool FrameTime(const spacetd::ScriptLine& line, spacetd::ScriptContext& context, std::string& error) {
  float frames = 0;
  // The usage text replaces ParseFloat's message, so a bad number and a count below 1 report the
  // same error.
  if (!ParseFloat(line.args[0], frames, error) || frames < 1) return error = "frametime <frames>", false;
  const int cap = engine::Application::targetFrameRate;
  // The window loop reads this each frame: at -1 it skips its own wait and asks for vsync, so
  // clock time may include waiting for the display. The old cap is put back after the run.
  engine::Application::targetFrameRate = -1;
  // Processor time counts the driver's threads too, and is less thrown by other programs than
  // the time on the clock.
  const double cpuStart = ProcessorSeconds();
  const auto start = std::chrono::steady_clock::now();
  context.RunFrames(static_cast<int>(frames));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessorSeconds() - cpuStart;
  engine::Application::targetFrameRate = cap;
  // A stream of its own keeps the fixed, one-decimal format from sticking to context.Out() for
  // later commands.
  std::ostringstream ms;
  ms << std::fixed << std::setprecision(1) << seconds * 1000.0 / frames << " ms, processor " << cpu * 1000.0 / frames << " ms";
  context.Out() << "frametime quality " << engine::QualitySettings::GetQualityLevel() << " shadows "
                << (engine::QualitySettings::shadows ? 1 : 0) << " bloom " << spacetd::SettingsFlat::Bloom << ": " << ms.str()
                << " a frame\n";
  return true;
}

}  // namespace

void RegisterGraphicsCheckCommands() {
  spacetd::ScriptRunner::Register("graphicscheck", {0, 0, "graphicscheck", [](const spacetd::ScriptLine&, spacetd::ScriptContext& c, std::string&) {
                                                      engine::SceneManager::LoadScene(
                                                          engine::SceneEntry{"Scenes/GraphicsCheck.scene", BuildGraphicsCheckScene});
                                                      // Runs one frame of the new scene before the
                                                      // script's next command.
                                                      c.RunFrames(1);
                                                      return true;
                                                    }});
  // The two numbers are the fewest and most arguments; Graphics depends on getting exactly three,
  // FrameTime on one.
  spacetd::ScriptRunner::Register("graphics", {3, 3, "graphics <quality> <shadows 0|1> <bloom>", Graphics});
  spacetd::ScriptRunner::Register("frametime", {1, 1, "frametime <frames>", FrameTime});
}

}  // namespace backend

// BattleEffects: the effect services of the battle scenes: the explosion pools, the warp portals,
// the dissolve copies, the instanced mesh drawers and the level's scenery (stars and lightning).
#include "scenes/BattleEffects.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "enemies/ChargeLaser.h"
#include "enemies/DissolveManager.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EffectsManager.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/FallApart.h"
#include "enemies/LevelScenery.h"
#include "enemies/MeshManager.h"
#include "enemies/SpaceShip.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZBoozinga.h"
#include "core/ZHealth.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/EffectBench.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/WarpTime.h"
#include "host/ScriptRunner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"

namespace spacetd {

namespace {

// A script aid for looking at the effects: "effectcam dissolve|portal|explosion|wreck|charge [distance]" puts
// the main camera a distance away from the youngest effect of that kind in play, looking at it.
bool EffectCam(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::string kind = line.args[0];
  const float distance = line.args.size() > 1 ? std::strtof(line.args[1].c_str(), nullptr) : 30.0f;
  if (kind != "dissolve" && kind != "portal" && kind != "explosion" && kind != "wreck" && kind != "charge")
    return error = "effectcam dissolve|portal|explosion|wreck|charge [distance]", false;
  // Waits (up to 20 s) for the effect: a dissolve copy with about half its hull sliced away, a
  // portal, an explosion with its sparks, a wreck whose parts have not all burst off yet.
  engine::Transform* subject = nullptr;
  for (int frame = 0; frame < 1200 && !subject; ++frame) {
    if (kind == "dissolve") {
      for (DissolveOnEnable* copy : engine::World::FindObjectsOfType<DissolveOnEnable>())
        if (std::abs(copy->SliceAmount() - 0.45f) < 0.03f) subject = copy->transform();
    } else if (kind == "wreck") {
      for (FallApart* wreck : engine::World::FindObjectsOfType<FallApart>())
        if (!wreck->PartsExploded()) subject = wreck->transform();
    } else if (kind == "charge") {
      // A charging beam's figure, its lines about halfway to their meeting point.
      for (ChargeLaser* figure : engine::World::FindObjectsOfType<ChargeLaser>())
        if (figure->progress() > 0.4f) subject = figure->transform();
    } else if (kind == "portal") {
      for (WarpTime* portal : engine::World::FindObjectsOfType<WarpTime>()) subject = portal->transform();
    } else {
      for (ZPoolLifeTime* effect : engine::World::FindObjectsOfType<ZPoolLifeTime>())
        if (effect->GetComponentInChildren<engine::ParticleSystem>()) subject = effect->transform();
    }
    if (!subject) context.RunFrames(1);
  }
  engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
  if (!subject || !camera) return error = "no " + kind + " in play", false;
  const engine::Vector3 at = subject->position();
  camera->transform().SetParent(nullptr, true);
  camera->transform().SetPosition(at + engine::Vector3(0.3f, 0.35f, -1.0f) * distance);
  camera->transform().LookAt(at);
  context.Out() << "effectcam " << kind << " at " << at.x << " " << at.y << " " << at.z << "\n";
  return true;
}

// Every ram of the run, as the "rams" command prints it.
std::vector<std::string>& RamLines() {
  static std::vector<std::string> lines;
  return lines;
}

engine::Vector3& LastRamPosition() {
  static engine::Vector3 position{0, 0, 0};
  return position;
}

void ListenForRams() {
  static bool listening = false;
  if (listening) return;
  listening = true;
  ExplodeOnDeath::OnRam.Subscribe([](const RamReport& ram) {
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << "ram: " << (ram.ship ? ram.ship->gameObject()->name : "?") << " level "
         << (ram.ship ? ram.ship->currentLevel : 0) << " hit " << (ram.target ? ram.target->gameObject()->name : "?")
         << " for " << ram.damage << ": health " << ram.healthBefore << " -> " << ram.healthAfter << " (lost "
         << ram.healthBefore - ram.healthAfter << ")";
    if (RamLines().size() < 1000) RamLines().push_back(line.str());
    LastRamPosition() = ram.position;
  });
}

bool Rams(const ScriptLine&, ScriptContext& context, std::string&) {
  context.Out() << "rams: " << RamLines().size() << "\n";
  for (const std::string& line : RamLines()) context.Out() << line << "\n";
  return true;
}

// `waitram <seconds>`: plays on until the next ram (or fails after that long of game time) and
// prints it.
bool WaitRam(const ScriptLine& line, ScriptContext& context, std::string& error) {
  char* end = nullptr;
  const double limit = std::strtod(line.args[0].c_str(), &end);
  if (line.args[0].empty() || *end != '\0' || !(limit > 0) || limit > 3600) return error = "usage: waitram <seconds>", false;
  const size_t before = RamLines().size();
  const double start = engine::Time::timeAsDouble();
  // Frames are counted too: a paused game (a window open) would never reach the time.
  for (int frames = 0; RamLines().size() == before; ++frames) {
    if (engine::Time::timeAsDouble() - start > limit || frames > limit * 240)
      return error = "waitram: no ram in " + line.args[0] + " s", false;
    context.RunFrames(1);
  }
  context.Out() << RamLines().back() << "\n";
  // Where on the screen it struck, for pictures of the blast.
  if (const engine::Camera* camera = engine::Camera::main()) {
    const engine::Vector3 at = camera->WorldToScreenPoint(LastRamPosition());
    context.Out() << "ram on screen " << static_cast<int>(at.x) << " " << static_cast<int>(at.y) << "\n";
  }
  return true;
}

const bool kCommandsRegistered = [] {
  ScriptRunner::Register("effectcam", {1, 2, "effectcam dissolve|portal|explosion|wreck|charge [distance]", EffectCam});
  // The suiciders' rams on the station so far: who, at what level, for how much, and the health
  // they took away.
  ScriptRunner::Register("rams", {0, 0, "rams", Rams});
  ScriptRunner::Register("waitram", {1, 1, "waitram <seconds>", WaitRam});
  return true;
}();

}  // namespace

void BuildExplosions(engine::GameObject* services) {
  (void)kCommandsRegistered;
  ListenForRams();
  RegisterEffectBenchCommand();
  services->SetTag(ZBoozinga::kTag);
  EffectTemplates::FillExplosions(*services->GetOrAddComponent<ZBoozinga>());
  EffectTemplates::FillPortals(*services->GetOrAddComponent<EffectsManager>());
  EffectTemplates::FillDissolves(*services->GetOrAddComponent<DissolveManager>());
  services->GetOrAddComponent<MeshManager>();
  // The stars drift toward the station, as if the battle flew through them.
  engine::GameObject* scenery = engine::GameObject::Create("SpaceScenery");
  scenery->transform().SetRotation(engine::Quat::Euler(0, 180, 0));
  scenery->AddComponent<LevelScenery>();
}

}  // namespace spacetd

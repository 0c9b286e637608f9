// Script commands of the voyage's rescue: what a headless run reads of it and waits for.
//
//   rescue print                        one line: stage, crew, derelict, wreck, dropships
//   rescue wait <seconds> <what> [n]    derelict | wreck | dropships n | saved n | crew n | stage n | over
//   rescue lose                         master: every dropship in flight is lost (nobody comes home)
//   rescue look                         turns this player's camera towards the derelict
//   rescue sweep <seconds> <what> [n]   master: destroys every enemy (not the dropships) that has
//                                       flown 0.6 s, until the condition holds
#include <cstdlib>
#include <iomanip>

#include "core/EOwner.h"
#include "core/MatchHub.h"
#include "core/SmartCamera.h"
#include "enemies/SpaceShip.h"
#include "host/ScriptRunner.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetShipV2.h"
#include "voyage/RescueEnv.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/VoyageProgress.h"

namespace spacetd {

namespace {

RescueFieldEnv* ActiveRescue() {
  EnviromentManager* manager = EnviromentManager::Instance();
  return manager ? dynamic_cast<RescueFieldEnv*>(manager->_activeEnviroment) : nullptr;
}

/// Dropships in the ship stream on this peer (the master's own or the replicas).
int Dropships() {
  ShipManagerV2* ships = ShipManagerV2::Instance();
  if (!ships) return 0;
  int count = 0;
  for (const auto& entry : ships->listSync)
    if (NetShipV2* ship = entry.Get(); ship && ship->PrefabId == RescueFieldEnv::kDropshipPrefab && ship->gameObject()->activeSelf())
      ++count;
  return count;
}

/// Objects of that network template on this peer.
int Objects(const std::string& suffix) {
  int count = 0;
  for (NetView* view : engine::World::FindObjectsOfType<NetView>()) {
    const std::string& name = view->info.templateName;
    bool wreck = name.size() > 6 && name.compare(name.size() - 6, 6, ".Wreck") == 0;
    if (name.find("Derelict") == std::string::npos) continue;
    if ((suffix == "wreck") == wreck) ++count;
  }
  return count;
}

/// The crew count this peer shows under the bar (0 while the bar is hidden).
int Crew() {
  RescueFieldEnv* rescue = ActiveRescue();
  if (!VoyageProgress::shown) return 0;
  int aboard = rescue ? rescue->maxCrew : 200;
  return static_cast<int>(VoyageProgress::value * static_cast<float>(aboard) + 0.5f);
}

void Print(std::ostream& out) {
  RescueFieldEnv* rescue = ActiveRescue();
  out << "rescue: " << (rescue ? "on" : "off") << " stage " << (rescue ? rescue->_stage : -1) << " crew " << Crew() << "/"
      << (rescue ? rescue->maxCrew : 0) << " bar " << (VoyageProgress::shown ? 1 : 0) << " derelict " << Objects("derelict")
      << " wreck " << Objects("wreck") << " dropships " << Dropships() << " saved " << RescueFieldEnv::SavedCrew
      << std::fixed << std::setprecision(2) << " multiplier " << MatchHub::ScoresMultiplier << (LobbyManager::GameOver ? " over" : "")
      << " frame " << engine::Time::frameCount() << "\n";
  out.unsetf(std::ios::floatfield);
}

bool Holds(const std::string& what, int n) {
  if (what == "derelict") return Objects("derelict") > 0;
  if (what == "wreck") return Objects("wreck") > 0;
  if (what == "dropships") return Dropships() >= n;
  if (what == "saved") return RescueFieldEnv::SavedCrew >= n && RescueFieldEnv::SavedCrew > 0;
  if (what == "crew") return Crew() >= n;
  if (what == "stage") return ActiveRescue() && ActiveRescue()->_stage >= n;
  if (what == "over") return LobbyManager::GameOver;
  return false;
}

/// Master: every enemy ship that has flown `minAge` seconds takes a killing hit; dropships are spared.
void SweepEnemies(float minAge) {
  ShipManagerV2* ships = ShipManagerV2::Instance();
  if (!ships) return;
  std::vector<engine::Ref<NetShipV2>> live = ships->listSync;
  for (const auto& entry : live)
    if (NetShipV2* ship = entry.Get(); ship && ship->Ship() && ship->PrefabId != RescueFieldEnv::kDropshipPrefab &&
                                       engine::Time::time() - ship->activeSince >= minAge)
      ship->Ship()->AddDamage(EOwner::Player, EDamageType::Hit, 1000000, nullptr);
}

bool RescueCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  std::ostream& out = context.Out();
  if (a[0] == "print") {
    Print(out);
    return true;
  }
  if (a[0] == "look") {
    SmartCamera* camera = SmartCamera::Instance();
    engine::Transform* turn = camera ? camera->cameraRotation.Get() : nullptr;
    engine::GameObject* derelict = RescueFieldEnv::Derelict.Get();
    if (!turn || !derelict) return error = "no camera or no derelict to look at", false;
    engine::Vector3 toDerelict = derelict->transform().position() - turn->position();
    engine::Quaternion frame = turn->parent() ? turn->parent()->rotation() : engine::Quat::Identity;
    camera->LookAt(engine::Quat::LookRotation(engine::Quat::Inverse(frame) * toDerelict));
    return true;
  }
  if (a[0] == "lose") {
    RescueFieldEnv* rescue = ActiveRescue();
    if (!rescue || !Network::HasClient() || !Network::Client().IsMasterClient()) return error = "no rescue of this master", false;
    for (const auto& drop : rescue->listDrops)
      if (engine::GameObject* object = drop.Get()) object->SetActive(false);
    out << "rescue: dropships lost at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  if (a[0] == "wait" || a[0] == "sweep") {
    bool sweep = a[0] == "sweep";
    if (sweep && (!Network::HasClient() || !Network::Client().IsMasterClient())) return error = "only the master sweeps", false;
    if (a.size() < 3) return error = "rescue wait <seconds> <derelict|wreck|dropships|saved|crew|stage|over> [n]", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    int n = a.size() > 3 ? std::atoi(a[3].c_str()) : 0;
    while (!Holds(a[2], n)) {
      if (sweep) SweepEnemies(0.6f);
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "waited " + a[1] + " s for the rescue's " + a[2], false;
      context.RunFrames(1);
    }
    out << "rescue: " << (sweep ? "swept to " : "") << a[2] << (a.size() > 3 ? " " + a[3] : std::string()) << " at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  return error = "unknown rescue command \"" + a[0] + "\"", false;
}

}  // namespace

void RegisterRescueCommands() {
  static const bool registered = [] {
    ScriptRunner::Register("rescue", {1, -1, "rescue <print|wait|sweep|look|lose> ...", RescueCommand});
    return true;
  }();
  (void)registered;
}

namespace {
// Scripts are read before any scene is built: the command is there from the start.
const bool kCommandsRegistered = (RegisterRescueCommands(), true);
}  // namespace

}  // namespace spacetd

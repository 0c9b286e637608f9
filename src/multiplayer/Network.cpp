// Network.
#include "multiplayer/Network.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "frontend/DarkLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetListener.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// Follows the room master's scene loads.
class SceneSync : public engine::NetListener {
 public:
  void OnLevelLoad(int levelIndex) override;
};

struct State {
  std::unique_ptr<engine::NetClient> client;
  SceneSync sync;
  bool hooked = false;
  // A synchronised load holds the messages until the new scene's objects exist.
  bool holdingForLoad = false;
};

State& Get() {
  static State state;
  return state;
}

void ReleaseHeld() {
  State& s = Get();
  s.holdingForLoad = false;
  if (s.client) s.client->SetMessageQueueRunning(true);
}

void SceneSync::OnLevelLoad(int levelIndex) {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  if (active && active->buildIndex() == levelIndex) return;
  // Calls and objects of the room wait until the scene that holds their views is built.
  Get().client->SetMessageQueueRunning(false);
  Get().holdingForLoad = true;
  DarkLoader::levelLoadingProgress = [] { return Get().holdingForLoad ? 0.5f : 1.0f; };
  if (!engine::SceneManager::LoadScene(levelIndex)) {
    engine::Log::Warning("the room's scene " + std::to_string(levelIndex) + " did not load");
    ReleaseHeld();
  }
}

void InstallHooks() {
  State& state = Get();
  if (state.hooked) return;
  state.hooked = true;
  engine::World::AddHook(engine::EPhase::FrameStart, -90, [] {
    if (Get().client) Get().client->Service();
  });
  engine::SceneManager::sceneLoaded.Subscribe([](engine::Scene*) {
    if (Get().holdingForLoad) ReleaseHeld();
  });
}

}  // namespace

engine::NetClient& Network::Client() {
  State& state = Get();
  if (!state.client) {
    InstallHooks();
    engine::NetClientSettings settings;
    settings.regions = LoadRegions();
    settings.log = [](const std::string& line) { engine::Log::Info("net: " + line); };
    state.client = std::make_unique<engine::NetClient>(std::move(settings));
    state.client->AddListener(&state.sync);
  }
  return *state.client;
}

bool Network::HasClient() { return Get().client != nullptr; }

void Network::ResetClient() {
  State& state = Get();
  state.client.reset();
  state.holdingForLoad = false;
}

engine::RegionTable Network::LoadRegions() {
  std::optional<std::string> text;
  std::string source = "Multiplayer/Regions.txt";
  if (const char* path = std::getenv("SPACETD_REGIONS"); path && *path) {
    source = path;
    if (std::ifstream file(path); file) {
      std::stringstream all;
      all << file.rdbuf();
      text = all.str();
    }
  } else {
    text = engine::Resources::LoadText("Multiplayer/Regions");
  }
  if (!text) {
    engine::Log::Warning("no region table in " + source);
    return {};
  }
  std::string error;
  std::optional<engine::RegionTable> table = engine::RegionTable::Parse(*text, &error);
  if (!table) {
    engine::Log::Warning("region table not read: " + error);
    return {};
  }
  return *table;
}

}  // namespace spacetd

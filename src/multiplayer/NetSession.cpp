// NetSession.
#include "multiplayer/NetSession.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "frontend/DarkLoader.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetListener.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// Owns the single room service client and keeps it running across scenes. Client creates it on
// first use and hooks up SceneSync; the pump object services it each frame once EnsurePump was
// called. When the master loads a scene, SceneSync stops the message queue, loads the same scene
// and restarts the queue when the load is reported or fails. All of this shares one static State,
// which Reset returns to its starting values.
constexpr const char* kGameVersion = "8";

// Follows the master's scene loads while scene synchronisation is on.
class SceneSync : public engine::NetListener {
 public:
  bool autoSync = false;
  // The build index being loaded, or -1 when no synchronised load is running.
  int loadingLevel = -1;

  void OnLevelLoad(int levelIndex) override {
    if (!autoSync) return;
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    // A peer already in that scene must not reload it, and its queue keeps running.
    if (active && active->buildIndex() == levelIndex) return;
    engine::NetClient& client = NetSession::Client();
    // Calls and instantiations for the new scene wait until its objects exist.
    client.SetMessageQueueRunning(false);
    // Set before LoadScene, because the loaded hook compares the new scene with this value.
    loadingLevel = levelIndex;
    DarkLoader::levelLoadingProgress = [this] { return loadingLevel < 0 ? 1.0f : 0.5f; };
    if (!DarkLoader::AreWeFading()) DarkLoader::NetworkFade();
    if (!engine::SceneManager::LoadScene(levelIndex)) {
      engine::Log::Warning("The room's scene " + std::to_string(levelIndex) + " did not load");
      // No loaded event will match after a failure, so the queue is restarted here; otherwise it
      // would stay stopped.
      Loaded();
    }
  }

  void Loaded() {
    loadingLevel = -1;
    if (engine::NetClient* client = NetSession::Existing()) client->SetMessageQueueRunning(true);
  }
};

struct State {
  std::unique_ptr<engine::NetClient> client;
  SceneSync sync;
  engine::Ref<engine::GameObject> pump;
  engine::Subscription loadedHook = 0;
};

State& S() {
  static State state;
  return state;
}

class NetSessionPump : public engine::Component {
  ENGINE_COMPONENT(NetSessionPump)
 public:
  void Update() override {
    // Uses Existing, so that a frame never creates a client by itself.
    if (engine::NetClient* client = NetSession::Existing()) client->Service();
  }
};

}  // namespace

engine::RegionTable NetSession::LoadRegionTable() {
  std::optional<std::string> text;
  std::string source = "Multiplayer/Regions.txt";
  // A set, non-empty variable replaces the asset completely: if its file does not open, the table
  // is empty and the asset is not tried.
  if (const char* path = std::getenv("SPACETD_REGIONS"); path && *path) {
    source = path;
    std::ifstream file(path);
    if (file) {
      std::stringstream all;
      all << file.rdbuf();
      text = all.str();
    }
  } else {
    text = engine::Resources::LoadText("Multiplayer/Regions");
  }
  if (!text) {
    engine::Log::Warning("No region table in " + source);
    return {};
  }
  std::string error;
  std::optional<engine::RegionTable> table = engine::RegionTable::Parse(*text, &error);
  if (!table) {
    engine::Log::Warning("The region table in " + source + " does not read: " + error);
    return {};
  }
  return *table;
}

engine::NetClient& NetSession::Client() {
  State& s = S();
  if (!s.client) {
    engine::NetClientSettings settings;
    settings.gameVersion = kGameVersion;
    settings.regions = LoadRegionTable();
    settings.log = [](const std::string& line) { engine::Log::Info(line); };
    s.client = std::make_unique<engine::NetClient>(std::move(settings));
    s.client->AddListener(&s.sync);
    s.loadedHook = engine::SceneManager::sceneLoaded.Subscribe([](engine::Scene* scene) {
      SceneSync& sync = S().sync;
      // Other scene loads also raise this event, so only the awaited build index ends the wait.
      if (sync.loadingLevel >= 0 && scene && scene->buildIndex() == sync.loadingLevel) sync.Loaded();
    });
  }
  return *s.client;
}

engine::NetClient* NetSession::Existing() { return S().client.get(); }

void NetSession::EnsurePump() {
  State& s = S();
  // The reference is tested instead of a flag, so a destroyed pump is replaced on the next call.
  if (s.pump.Get()) return;
  engine::GameObject* object = engine::GameObject::Create("NetSession");
  object->AddComponent<NetSessionPump>();
  engine::DontDestroyOnLoad(object);
  s.pump = object;
}

void NetSession::SetAutomaticallySyncScene(bool on) { S().sync.autoSync = on; }
bool NetSession::AutomaticallySyncScene() { return S().sync.autoSync; }

void NetSession::Reset() {
  State& s = S();
  if (s.loadedHook) engine::SceneManager::sceneLoaded.Unsubscribe(s.loadedHook);
  s.loadedHook = 0;
  // The listener is removed while the client still exists, and before the sync state is
  // overwritten.
  if (s.client) s.client->RemoveListener(&s.sync);
  s.client.reset();
  s.sync = SceneSync{};
  s.pump = nullptr;
}

}  // namespace spacetd

// Network.
#include "multiplayer/Network.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>

#include "frontend/DarkLoader.h"
#include "multiplayer/PeerDrops.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// Keeps the one room client and the table from view id to scene object, and turns what the room
// sends into work on those objects. The client is made on first use and serviced at each frame
// start; ViewRouter receives its callbacks, builds objects through the factory registered for
// their template, and hands calls, streams, owner changes and refusals to the view with that id. A
// synchronised scene load pauses the message queue until the scene is loaded. All of this shares
// the single State behind Get().
struct State;
State& Get();

/// Turns the client's object callbacks into scene objects and routes calls and streams to them.
class ViewRouter : public engine::NetListener {
 public:
  void OnInstantiate(const engine::NetViewInfo& view) override;
  void OnDestroy(int viewId) override;
  void OnRpc(const engine::NetRpcCall& call) override;
  void OnStream(const engine::NetStreamMessage& message) override;
  void OnOwnerChanged(int viewId, int newOwner, int previousOwner) override;
  void OnRequestRefused(const engine::NetRefusal& refusal) override;
  void OnLevelLoad(int levelIndex) override;
};

struct State {
  std::unique_ptr<engine::NetClient> client;
  ViewRouter router;
  std::map<std::string, Network::Factory> factories;
  // Entries can outlive their objects, so look views up through FindView, which removes dead ones.
  std::map<int, engine::Ref<NetView>> views;
  bool pacing = false;
  bool hooked = false;
  // Pacing: the loop's clock and the wall clock when pacing began.
  double pacedLoopStart = 0.0;
  std::chrono::steady_clock::time_point pacedWallStart;
  // A synchronised load holds the messages until the new scene's objects exist.
  bool holdingForLoad = false;
};

State& Get() {
  static State state;
  return state;
}

void InstallHooks() {
  State& state = Get();
  // The hooks are added once and outlast ResetClient, which is why each looks the state up again
  // instead of holding on to a client.
  if (state.hooked) return;
  state.hooked = true;
  engine::World::AddHook(engine::EPhase::FrameStart, -90, [] {
    if (Get().client) Get().client->Service();
  });
  engine::World::AddHook(engine::EPhase::FrameEnd, 900, [] {
    State& s = Get();
    if (!s.pacing) return;
    // Both clocks are measured from the start of pacing, not from the last frame, so a slow frame
    // is made up by later ones. With the loop 0.50 s in and the wall clock 0.48 s in, the frame
    // sleeps 0.02 s; when the wall clock is ahead it does not sleep.
    double loopSeconds = engine::Time::realtimeSinceStartup() - s.pacedLoopStart;
    auto due = s.pacedWallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(loopSeconds));
    auto now = std::chrono::steady_clock::now();
    if (due > now) std::this_thread::sleep_for(due - now);
  });
  engine::SceneManager::sceneLoaded.Subscribe([](engine::Scene*) {
    State& s = Get();
    // Scene loads that the room did not ask for leave the message queue alone.
    if (s.holdingForLoad && s.client) {
      s.holdingForLoad = false;
      s.client->SetMessageQueueRunning(true);
    }
  });
}

void ViewRouter::OnInstantiate(const engine::NetViewInfo& view) {
  State& state = Get();
  // A repeated instantiation of a known id only refreshes the view's info, so no second object
  // appears under the same id.
  if (NetView* existing = Network::FindView(view.viewId)) {
    existing->info = view;
    return;
  }
  auto it = state.factories.find(view.templateName);
  if (it == state.factories.end()) {
    engine::Log::Warning("network object of unknown template \"" + view.templateName + "\" ignored");
    return;
  }
  engine::GameObject* object = it->second(view);
  if (!object) return;
  if (object->activeInHierarchy())
    engine::Log::Warning("network object \"" + view.templateName + "\" woke before its view was attached");
  // A view the factory already added is kept, along with the onRpc and onStream set on it.
  NetView* netView = object->GetOrAddComponent<NetView>();
  netView->info = view;
  // Bind files the view under info.viewId, so info must be filled first. Binding comes before
  // activation so that components can already find the view by its id when they wake.
  Network::Bind(netView);
  object->SetActive(true);
}

void ViewRouter::OnDestroy(int viewId) {
  NetView* view = Network::FindView(viewId);
  // The id is released before the object goes, so later messages for it find no view.
  Network::Unbind(viewId);
  if (view && !view->gameObject()->IsDestroying()) engine::Destroy(view->gameObject());
}

void ViewRouter::OnRpc(const engine::NetRpcCall& call) {
  NetView* view = Network::FindView(call.viewId);
  if (view && view->onRpc) view->onRpc(call);
}

void ViewRouter::OnStream(const engine::NetStreamMessage& message) {
  NetView* view = Network::FindView(message.viewId);
  if (view && view->onStream) view->onStream(message);
}

void ViewRouter::OnOwnerChanged(int viewId, int newOwner, int previousOwner) {
  if (NetView* view = Network::FindView(viewId)) view->OnOwnerChanged.Invoke(newOwner, previousOwner);
}

void ViewRouter::OnRequestRefused(const engine::NetRefusal& refusal) {
  // View id 0 names no object here, so such a refusal goes no further.
  if (refusal.viewId == 0) return;
  if (NetView* view = Network::FindView(refusal.viewId)) view->OnRefused.Invoke(refusal);
}

void ViewRouter::OnLevelLoad(int levelIndex) {
  State& state = Get();
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // A peer already in the room's scene does not reload it, and its message queue keeps running.
  if (active && active->buildIndex() == levelIndex) return;
  // Calls and objects of the room wait until the scene that holds their views is built.
  state.client->SetMessageQueueRunning(false);
  // Raised before LoadScene, so that the sceneLoaded handler finds it set even if the load ends
  // inside that call. The same flag holds the loader's progress at one half until the handler
  // clears it.
  state.holdingForLoad = true;
  DarkLoader::levelLoadingProgress = [] { return Get().holdingForLoad ? 0.5f : 1.0f; };
  if (!engine::SceneManager::LoadScene(levelIndex)) {
    engine::Log::Warning("the room's scene " + std::to_string(levelIndex) + " did not load");
    // After a failed load the handler cannot be relied on to release the queue, so it is released
    // here; otherwise the room's messages would stay held.
    state.holdingForLoad = false;
    state.client->SetMessageQueueRunning(true);
  }
}

}  // namespace

// HasClient is asked first because Client() would create a client just to answer the question.
bool NetView::IsMine() const { return Network::HasClient() && Network::Client().IsMine(info.viewId); }

int NetView::Owner() const { return Network::HasClient() ? Network::Client().OwnerOf(info.viewId) : 0; }

void NetView::OnDestroy() {
  auto& views = Get().views;
  auto it = views.find(info.viewId);
  // The id may have been bound to another view since, so the entry is removed only while it still
  // points to this one.
  if (it != views.end() && it->second.Get() == this) views.erase(it);
}

// Creates the client on the first call, with the frame hooks in place before it exists. The
// reference is good only until ResetClient, so fetch it again rather than storing it.
engine::NetClient& Network::Client() {
  State& state = Get();
  if (!state.client) {
    InstallHooks();
    engine::NetClientSettings settings;
    settings.regions = LoadRegions();
    settings.log = [](const std::string& line) { engine::Log::Info("net: " + line); };
    state.client = std::make_unique<engine::NetClient>(std::move(settings));
    state.client->AddListener(&state.router);
  }
  return *state.client;
}

bool Network::HasClient() { return Get().client != nullptr; }

// Forgets the views but does not destroy their scene objects. Templates, hooks and the pacing
// setting stay. The load flag is cleared so that a later scene load does not resume a new client's
// queue on behalf of the old one.
void Network::ResetClient() {
  State& state = Get();
  state.client.reset();
  state.views.clear();
  state.holdingForLoad = false;
}

bool Network::StreamFromController(const engine::NetStreamMessage& message) {
  if (!HasClient()) return false;
  engine::NetClient& client = Client();
  return client.OfflineMode() || message.senderActor == client.OwnerOf(message.viewId);
}

// The view is not in the table yet: FindView knows it only after Bind, which OnInstantiate calls
// once the factory returns.
NetView* Network::CreateViewObject(const engine::NetViewInfo& info, const std::string& name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->SetActive(false);
  auto* view = object->AddComponent<NetView>();
  view->info = info;
  return view;
}

void Network::ReadControlledStream(NetView& view, const std::string& what,
                                   std::function<void(const engine::NetStreamMessage&)> read) {
  // Replaces any handler already on the view. The name and the reader are captured by value
  // because the handler outlives this call.
  view.onStream = [what, read = std::move(read)](const engine::NetStreamMessage& message) {
    // A message for a view this client controls is ignored without being counted as a drop.
    if (Client().IsMine(message.viewId)) return;
    if (!StreamFromController(message)) {
      PeerDrops::Drop(what + " from a player who does not control it", "actor " + std::to_string(message.senderActor));
      return;
    }
    read(message);
  };
}

void Network::WriteStreamIfMine(int viewId, engine::NetClient::StreamWriter writer) {
  // Control is checked only at this moment, so call it again when the view changes hands.
  if (Client().IsMine(viewId)) Client().SetStreamWriter(viewId, engine::EStreamDelivery::UnreliableSequenced, std::move(writer));
}

// Registering a name again replaces its factory.
void Network::RegisterTemplate(const std::string& name, Factory factory) { Get().factories[name] = std::move(factory); }

engine::GameObject* Network::NewObject(const std::string& name, engine::GameObject* parent) {
  engine::GameObject* object = parent ? engine::GameObject::Create(name, parent) : engine::GameObject::Create(name);
  object->SetActive(false);
  return object;
}

NetView* Network::FindView(int viewId) {
  auto& views = Get().views;
  auto it = views.find(viewId);
  if (it == views.end()) return nullptr;
  NetView* view = it->second.Get();
  // An object being destroyed counts as gone already, and its entry is erased during the lookup,
  // so do not keep an iterator into the table across this call.
  if (!view || view->gameObject()->IsDestroying()) {
    views.erase(it);
    return nullptr;
  }
  return view;
}

void Network::Bind(NetView* view) {
  if (view) Get().views[view->info.viewId] = view;
}

void Network::Unbind(int viewId) { Get().views.erase(viewId); }

void Network::SetRealTimePacing(bool on) {
  InstallHooks();
  State& state = Get();
  // Each call restarts both clocks together; a start point left over from earlier would make the
  // next frames sleep too long or not at all.
  state.pacing = on;
  state.pacedLoopStart = engine::Time::realtimeSinceStartup();
  state.pacedWallStart = std::chrono::steady_clock::now();
}

bool Network::RealTimePacing() { return Get().pacing; }

namespace {
// A region table is a few lines; a bigger file is not one.
constexpr size_t kMaxRegionFileBytes = 64u << 10;
}  // namespace

engine::RegionTable Network::LoadRegions() {
  std::optional<std::string> text;
  std::string source = "Multiplayer/Regions.txt";
  // An empty variable counts as unset. Once a path is given the asset is not tried, even if that
  // file cannot be read.
  if (const char* path = std::getenv("SPACETD_REGIONS"); path && *path) {
    source = path;
    std::string why;
    text = engine::AtomicFile::Read(path, &why, kMaxRegionFileBytes);
    if (!text) source += " (" + why + ")";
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

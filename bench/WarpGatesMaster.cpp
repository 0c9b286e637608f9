// A warp-gate match on the master, offline: the match scene with its gates and station, 200 enemy
// ships (fighters in flocks of five, frigates, cruisers) flying their network behaviours at the
// station, and 4 rocket turrets keeping about 40 rockets in the air, every rocket registered with
// the projectile replicator. Timed: the master's step (one fixed step and its frame); the encode
// and decode of one enemy ship list (type 123) of those 200 ships, plain and deflated; and, as
// counters, what each other player receives per second at the streams' 10 Hz (the ship list as
// often as its pacing sends a list of that size). Ships the turrets destroy are replaced between
// steps, outside the timing. Goals: the step under 2 ms and encode
// plus decode under 100 us on one core; under 20 KB/s a peer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeaponRocket.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "frontend/SceneIndex.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetAmmoManager.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/Network.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/SyncGates.h"
#include "multiplayer/WarpGatesSettings.h"
#include "multiplayer/WarpGatesSpawner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/net/WireProtocol.h"
#include "platform/storage/DataFolder.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

constexpr int kShips = 200;
constexpr int kTurrets = 4;
constexpr int kWarmUpFrames = 400;
// The pools of the warp-gate content: fighters, frigates, cruisers (suiciders would end the fight).
constexpr uint8_t kFighter = 0, kFrigate = 1, kCruiser = 2;
/// The 10 Hz streams every other player gets: ships, rockets, gates, station, turrets, scores.
constexpr int kStreamsPerPeer = 5 + kTurrets;
constexpr int kTurretStreamBytes = 16;

class WarpMatch {
 public:
  WarpMatch() {
    engine::World::Reset();
    std::filesystem::path data = std::filesystem::temp_directory_path() / "spacetd-bench-warpgates";
    std::filesystem::create_directories(data);
    engine::DataFolder::SetRoot(data.string());
    RegisterScenes();
    engine::NetClient& client = Network::Client();
    client.SetOfflineMode(true);
    client.Service();
    engine::RoomOptions options;
    options.maxPlayers = 4;
    options.customProperties = {{"m", int32_t(ELobbyMode::WarpGates_2)}, {"bots", false}};
    client.CreateRoom(options);
    client.Service();
    engine::SceneManager::LoadScene(kMatchSceneIndex);
    hub_ = LobbyManager::Instance();
    hub_->countdownTime = 0;
    for (int i = 0; i < 600 && !(hub_->gameStarted && !hub_->isTimerRunning); ++i) engine::World::Frame(0.02);
    // The director stands down: the fleet is made here, at a fixed size.
    if (auto* settings = dynamic_cast<WarpGatesSettings*>(LobbyManager::ModeSettings))
      if (WarpGatesSpawner* spawner = settings->spawner.Get()) spawner->StopAllRoutines();
    hub_->station->isImmortal = true;
    ships_ = ShipManager::Instance();
    MountTurrets();
    TopUp();
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  void Frame() {
    engine::World::Frame(0.02);
  }
  /// Replaces the ships the turrets destroyed.
  void TopUp() {
    while (ships_->ShipsAmount() < kShips) {
      int n = spawned_++;
      uint8_t type = n % 10 < 7 ? kFighter : n % 10 < 9 ? kFrigate : kCruiser;
      if (type == kFighter && (!group_ || n % 5 == 0)) group_ = FlockManager::GetInstance()->GetNewGroup();
      int gates = static_cast<int>(hub_->ListGates.size());
      ships_->SpawnGateShip(static_cast<uint8_t>(n % gates), type, 0, type == kFighter ? group_ : nullptr);
    }
  }
  int Rockets() const { return NetAmmoManager::Instance() ? static_cast<int>(NetAmmoManager::Instance()->ammoList.size()) : 0; }
  ShipManager& ships() { return *ships_; }
  /// Ship lists a second in the last `PeerBytesPerSecond`.
  double ListsPerSecond() const { return listsPerSecond_; }

  /// What one other player receives at the streams' 10 Hz, in bytes per second: every stream's
  /// payload and its framing in the server's stream batches (packets of at most 1100 bytes),
  /// without the transport's own headers. The ship list goes at the rate its pacing lets it (a
  /// list of this size every tick or on some ticks only), counted over ten seconds of ticks.
  double PeerBytesPerSecond(size_t shipCount = kShips) {
    ShipList list = ships_->CollectList();
    if (list.shipList.size() > shipCount) list.shipList.resize(shipCount);
    auto encoded = Network::Client().EncodeValues({engine::NetValue::Custom(ShipList::kTypeCode, list)});
    const size_t listBytes = encoded ? encoded->size() : 0;
    std::vector<size_t> others;
    others.push_back(NetAmmoManager::Instance()->WriteStream().size());
    others.push_back(hub_->ListGates.size());
    others.push_back(NetStation::WriteHealth(hub_->station->CurrentHealth()).size());
    others.push_back(NetScores::WriteScores(NetScores::Instance()->List()).size());
    for (int i = 0; i < kTurrets; ++i) others.push_back(kTurretStreamBytes);
    constexpr int kTicks = 100;
    ShipListPacing pacing;
    size_t total = 0;
    int lists = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
      std::vector<size_t> payloads = others;
      if (pacing.Admit(listBytes, 10)) {
        payloads.insert(payloads.begin(), listBytes);
        ++lists;
      }
      total += TickBytes(payloads);
    }
    listsPerSecond_ = lists * 10.0 / kTicks;
    return static_cast<double>(total) * 10.0 / kTicks;
  }
  /// The bytes of one tick's stream batches.
  static size_t TickBytes(const std::vector<size_t>& payloads) {
    size_t framing = engine::wire::Encode(engine::wire::StreamMsg{1, 1000001, 1, 1, 1.0, {}}).size();
    size_t batch = engine::wire::Encode(engine::wire::StreamBatchMsg{}).size();
    size_t total = 0, packet = batch, packets = 1;
    for (size_t bytes : payloads) {
      size_t entry = framing + bytes;
      if (packet + entry > engine::wire::kStreamBatchBytes && packet > batch) {
        ++packets;
        packet = batch;
      }
      packet += entry;
      total += entry;
    }
    return total + packets * batch;
  }

 private:
  void MountTurrets() {
    TurretLibrary* library = TurretLibrary::Instance();
    UpgradeTurret* hydra = library ? library->GetTurretByName("Hydra") : nullptr;
    if (!hydra) return;
    for (int i = 0; i < kTurrets; ++i) {
      engine::GameObject* copy = engine::Instantiate(hydra->gameObject(), nullptr, false);
      float angle = 90.0f * static_cast<float>(i);
      copy->transform().SetPosition(engine::Quat::Euler(0, angle, 0) * engine::Vector3(0, 3, 5));
      copy->SetActive(true);
      auto* turret = copy->GetComponent<UpgradeTurret>();
      ZTurretSystem* tracking = turret->TurretSystem();
      tracking->track = TTrack::autoTrack;
      tracking->autoSearchTargets = true;
      tracking->searchMode = TTurretSearch::Nearest;
      tracking->targetTags = {ShipPrefab::kEnemyTag};
      tracking->predictPosition = true;
      tracking->maxAttackDist = 450;
      tracking->maxRotAngleY = 180;
      tracking->maxRotAngleX = 75;
      tracking->autoFindInterval = 0.5f;
      turret->EnableTurret(true);
      tracking->init();
      if (auto* launcher = dynamic_cast<ZWeaponRocket*>(turret->Weapon())) {
        launcher->NetWeapon = EWeaponNet::Master;
        launcher->enableHeat = false;
        // About ten rockets a turret in the air: a 4.5 s life, one every 0.3 s, less the hits.
        launcher->ApplyFireRate(0.3f);
        launcher->Shoot(true);
      }
    }
  }

  LobbyManager* hub_ = nullptr;
  ShipManager* ships_ = nullptr;
  std::shared_ptr<FlockGroup> group_;
  int spawned_ = 0;
  double listsPerSecond_ = 0;
};

WarpMatch& Match() {
  static WarpMatch match;
  return match;
}

void BM_MasterStep(benchmark::State& state) {
  WarpMatch& match = Match();
  double rockets = 0, ships = 0;
  for (auto _ : state) {
    match.Frame();
    state.PauseTiming();
    rockets += match.Rockets();
    ships += match.ships().ShipsAmount();
    match.TopUp();
    state.ResumeTiming();
  }
  state.counters["ships"] = ships / static_cast<double>(state.iterations());
  state.counters["rockets"] = rockets / static_cast<double>(state.iterations());
  state.counters["peer_KB_per_s"] = match.PeerBytesPerSecond() / 1024.0;
}
BENCHMARK(BM_MasterStep)->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_ShipListEncodeDecode(benchmark::State& state) {
  WarpMatch& match = Match();
  ShipList::CompressData = state.range(0) != 0;
  ShipList list = match.ships().CollectList();
  ShipListTables tables = ShipManager::ReaderTables();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> wire = ShipList::Serialize(list, tables);
    std::optional<ShipList> back = ShipList::Deserialize(wire, tables);
    bytes = wire.size();
    benchmark::DoNotOptimize(back);
  }
  state.counters["ships"] = static_cast<double>(list.shipList.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  ShipList::CompressData = ShipManager::Instance()->compressData;
}
BENCHMARK(BM_ShipListEncodeDecode)->ArgName("deflated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Also at the 45 ships of a real match's busiest moments (a ceiling of 30, a running wave and a
// gate's death wave), for comparison with the 200 of the goal.
void BM_PeerBytesPerSecond(benchmark::State& state) {
  WarpMatch& match = Match();
  ShipList::CompressData = state.range(0) != 0;
  double perSecond = 0;
  for (auto _ : state) perSecond = match.PeerBytesPerSecond(static_cast<size_t>(state.range(1)));
  state.counters["KB_per_s"] = perSecond / 1024.0;
  state.counters["lists_per_s"] = match.ListsPerSecond();
  ShipList::CompressData = ShipManager::Instance()->compressData;
}
BENCHMARK(BM_PeerBytesPerSecond)->ArgNames({"deflated", "ships"})->ArgsProduct({{0, 1}, {45, kShips}})->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

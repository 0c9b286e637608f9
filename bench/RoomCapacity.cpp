// How many rooms a region of spacetd-server holds: four-player rooms streaming turret records and
// the master's ship list, stepped up until the relay's p99 latency passes its bound. It runs one
// process with its in-process directory for each server thread count asked for, then a region of
// several processes sharing a redis-server of the bench's own, and prints them side by side with
// the lobby's latencies: a player's create or join until it is in its room (redirects included),
// and a lobby join until the whole list has arrived.
//
//   bench_RoomCapacity [--levels 25,50,100] [--hold S] [--warmup S] [--bound-ms MS] [--threads N]
//                      [--pass-us US] [--server PATH] [--server-threads 1,2,4]
//                      [--region-processes 2] [--region-threads 1] [--repeat N]
// --repeat runs every setup N times, taking turns, and compares each setup's best: on a machine
// that runs other work too, a run's figures move with it.
// Build the spacetd-server target too: the bench starts the real program on free loopback ports.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "SpawnedServer.h"
#include "platform/net/NetClient.h"
#include "platform/netredis/RedisServerProcess.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
using engine::nettest::RedisServerProcess;
using spacetd::bench::SpawnedServer;

constexpr int kPlayersPerRoom = 4;
constexpr int kSendRate = 10;
constexpr size_t kTurretRecordBytes = 16;
constexpr size_t kShipListBytes = 1024;
// Every player's turret record and the master's ship list, each to the three other players.
constexpr int kRelayedPerRoomPerSecond = (kPlayersPerRoom + 1) * kSendRate * (kPlayersPerRoom - 1);
// Descriptors beyond one socket per client: standard streams, the server's pipe, the loader's.
constexpr int kSpareFiles = 64;
// A level's players must all be streaming within this, or the ramp stops.
constexpr double kJoinTimeoutSeconds = 30.0;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// [SECTION] Measurements

/// Latencies in 10 µs buckets up to 100 ms, with one more bucket for everything slower.
class LatencyHistogram {
 public:
  void Add(int64_t ns) {
    size_t bucket = ns <= 0 ? 0 : std::min(static_cast<size_t>(ns / kBucketNs), kBuckets);
    ++counts_[bucket];
    ++total_;
    maxNs_ = std::max(maxNs_, ns);
  }

  void Merge(const LatencyHistogram& other) {
    for (size_t i = 0; i <= kBuckets; ++i) counts_[i] += other.counts_[i];
    total_ += other.total_;
    maxNs_ = std::max(maxNs_, other.maxNs_);
  }

  uint64_t Count() const { return total_; }
  double MaxMs() const { return static_cast<double>(maxNs_) / 1e6; }

  /// The upper edge of the bucket that holds the `p` quantile, so it never flatters.
  double PercentileMs(double p) const {
    if (total_ == 0) return 0.0;
    uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(p * static_cast<double>(total_))));
    uint64_t seen = 0;
    for (size_t i = 0; i < kBuckets; ++i) {
      seen += counts_[i];
      if (seen >= rank) return static_cast<double>((static_cast<int64_t>(i) + 1) * kBucketNs) / 1e6;
    }
    return MaxMs();
  }

 private:
  static constexpr int64_t kBucketNs = 10'000;
  static constexpr size_t kBuckets = 10'000;
  std::vector<uint64_t> counts_ = std::vector<uint64_t>(kBuckets + 1);
  uint64_t total_ = 0;
  int64_t maxNs_ = 0;
};

/// What one pump thread saw since its window was last taken.
struct WindowStats {
  LatencyHistogram latency;
  LatencyHistogram shipLists;
  /// Stream messages the owners wrote, and those that arrived at the other players.
  uint64_t sent = 0;
  uint64_t received = 0;
  uint64_t passes = 0;
  double passSeconds = 0.0;

  void Merge(const WindowStats& other) {
    latency.Merge(other.latency);
    shipLists.Merge(other.shipLists);
    sent += other.sent;
    received += other.received;
    passes += other.passes;
    passSeconds += other.passSeconds;
  }

  double MeanPassMs() const { return passes == 0 ? 0.0 : passSeconds / static_cast<double>(passes) * 1000.0; }
};

// [SECTION] Players and rooms

enum class EPlayerPhase { Connecting, WaitingForRoom, Joining, Streaming, Failed };

struct BenchRoom;

/// One game client: joins its room, owns a turret that streams its state, and (as master) the
/// room's ship list. Every payload starts with the steady-clock time it was written.
class BenchPlayer final : public NetListener {
 public:
  BenchPlayer(BenchRoom& room, bool master, WindowStats& stats, LatencyHistogram& joins)
      : room_(room), master_(master), stats_(stats), joins_(joins) {
    NetClientSettings settings;
    settings.sendRate = kSendRate;
    settings.connectTimeoutMs = 15000;
    settings.log = [](const std::string&) {};
    client_ = std::make_unique<NetClient>(std::move(settings));
    client_->AddListener(this);
  }
  ~BenchPlayer() override { client_->RemoveListener(this); }

  /// Connects now and enters the room `phase` into a send interval (see Advance).
  void Start(uint16_t port, Clock::duration phase) {
    enterAt_ = Clock::now() + phase;
    if (!client_->ConnectToAddress("127.0.0.1", port)) Fail("could not start connecting");
  }

  void Service() {
    client_->Service();
    Advance();
  }

  EPlayerPhase Phase() const { return phase_; }
  const std::string& Failure() const { return failure_; }

  void OnConnectedToMaster() override;
  void OnDisconnected(EDisconnectCause cause) override { Fail(std::string("disconnected: ") + ToString(cause)); }
  void OnCreateRoomFailed(int code, const std::string& message) override {
    Fail("create failed " + std::to_string(code) + " (" + message + ")");
  }
  void OnJoinRoomFailed(int code, const std::string& message) override {
    Fail("join failed " + std::to_string(code) + " (" + message + ")");
  }
  void OnJoinedRoom() override {
    joins_.Add(NowNs() - askedNs_);
    BeginStreaming();
  }

  void OnStream(const NetStreamMessage& message) override {
    if (message.bytes.size() < sizeof(int64_t)) return;
    int64_t sentNs = 0;
    std::memcpy(&sentNs, message.bytes.data(), sizeof(sentNs));
    int64_t latency = NowNs() - sentNs;
    ++stats_.received;
    stats_.latency.Add(latency);
    if (message.bytes.size() == kShipListBytes) stats_.shipLists.Add(latency);
  }

 private:
  void Fail(std::string why) {
    if (phase_ == EPlayerPhase::Failed) return;
    phase_ = EPlayerPhase::Failed;
    failure_ = std::move(why);
  }

  /// Enters the room at this player's phase; guests also wait for their master's room.
  void Advance();

  void BeginStreaming() {
    turretView_ = client_->Instantiate("Turret", {}, {});
    if (turretView_ == 0) return Fail("could not instantiate a turret");
    client_->SetStreamWriter(turretView_, EStreamDelivery::UnreliableSequenced,
                             [this](std::vector<uint8_t>& out) { return WriteTurret(out); });
    if (master_) {
      // The ship list belongs to the room, so whoever is master keeps it going.
      shipListView_ = client_->InstantiateRoomObject("ShipList", {}, {});
      if (shipListView_ == 0) return Fail("could not instantiate the ship list");
      client_->SetStreamWriter(shipListView_, EStreamDelivery::UnreliableSequenced,
                               [this](std::vector<uint8_t>& out) { return WriteShipList(out); });
    }
    phase_ = EPlayerPhase::Streaming;
  }

  /// Written at (8 bytes), view (4), aim yaw (2), level (1), flags (1).
  bool WriteTurret(std::vector<uint8_t>& out) {
    out.assign(kTurretRecordBytes, 0);
    int64_t now = NowNs();
    uint32_t view = static_cast<uint32_t>(turretView_);
    uint16_t yaw = static_cast<uint16_t>(++writes_ * 97);
    std::memcpy(out.data(), &now, sizeof(now));
    std::memcpy(out.data() + 8, &view, sizeof(view));
    std::memcpy(out.data() + 12, &yaw, sizeof(yaw));
    out[14] = 3;
    out[15] = 1;
    ++stats_.sent;
    return true;
  }

  /// Written at, ship count, then one 16-byte entry per ship (id, position, heading).
  bool WriteShipList(std::vector<uint8_t>& out) {
    constexpr uint32_t kShips = (kShipListBytes - 12) / 16;
    out.assign(kShipListBytes, 0);
    int64_t now = NowNs();
    std::memcpy(out.data(), &now, sizeof(now));
    std::memcpy(out.data() + 8, &kShips, sizeof(kShips));
    ++writes_;
    for (uint32_t ship = 0; ship < kShips; ++ship) {
      uint8_t* entry = out.data() + 12 + ship * 16;
      for (int b = 0; b < 16; ++b) entry[b] = static_cast<uint8_t>(ship * 31 + writes_ + static_cast<uint32_t>(b));
    }
    ++stats_.sent;
    return true;
  }

  BenchRoom& room_;
  bool master_ = false;
  WindowStats& stats_;
  LatencyHistogram& joins_;
  int64_t askedNs_ = 0;
  std::unique_ptr<NetClient> client_;
  EPlayerPhase phase_ = EPlayerPhase::Connecting;
  Clock::time_point enterAt_;
  std::string failure_;
  int turretView_ = 0;
  int shipListView_ = 0;
  uint32_t writes_ = 0;
};

/// A room and its players, the first of them its master; all pumped by one thread.
struct BenchRoom {
  std::string name;
  std::vector<std::unique_ptr<BenchPlayer>> players;

  bool MasterStreaming() const { return players.front()->Phase() == EPlayerPhase::Streaming; }
};

void BenchPlayer::OnConnectedToMaster() { phase_ = EPlayerPhase::WaitingForRoom; }

void BenchPlayer::Advance() {
  if (phase_ != EPlayerPhase::WaitingForRoom || Clock::now() < enterAt_) return;
  if (!master_ && !room_.MasterStreaming()) {
    // Wait a whole interval, so this player keeps its own phase and does not fall in with the master's.
    enterAt_ += std::chrono::milliseconds(1000 / kSendRate);
    return;
  }
  askedNs_ = NowNs();
  if (master_) {
    RoomOptions options;
    options.name = room_.name;
    options.maxPlayers = kPlayersPerRoom;
    if (!client_->CreateRoom(options)) return Fail("could not ask for a room");
  } else if (!client_->JoinRoom(room_.name)) {
    return Fail("could not ask to join");
  }
  phase_ = EPlayerPhase::Joining;
}

// [SECTION] Pump threads

/// One thread that owns some rooms and services their clients in turn. A NetClient is used by
/// the thread that made it only; each has its own ENet host, so threads share no client state.
class Pump {
 public:
  Pump(uint16_t port, std::chrono::microseconds minPass) : port_(port), minPass_(minPass), thread_([this] { Run(); }) {}
  ~Pump() { Stop(); }

  void AddRoom(std::string name) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(name));
  }

  int Streaming() const { return streaming_.load(); }
  int Failed() const { return failed_.load(); }

  std::string FirstFailure() {
    std::lock_guard lock(mutex_);
    for (const auto& room : rooms_) {
      for (const auto& player : room->players) {
        if (player->Phase() == EPlayerPhase::Failed) return room->name + ": " + player->Failure();
      }
    }
    return {};
  }

  /// Create and join latencies since the last call.
  LatencyHistogram TakeJoins() {
    std::lock_guard lock(mutex_);
    LatencyHistogram taken = std::move(joins_);
    joins_ = LatencyHistogram{};
    return taken;
  }

  /// What was seen since the last call; starts a new window.
  WindowStats TakeWindow() {
    std::lock_guard lock(mutex_);
    WindowStats taken = std::move(stats_);
    stats_ = WindowStats{};
    return taken;
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    while (!stop_) {
      auto begin = Clock::now();
      int streaming = 0;
      int failed = 0;
      {
        std::lock_guard lock(mutex_);
        OpenIncomingRooms();
        for (auto& room : rooms_) {
          for (auto& player : room->players) {
            player->Service();
            streaming += player->Phase() == EPlayerPhase::Streaming ? 1 : 0;
            failed += player->Phase() == EPlayerPhase::Failed ? 1 : 0;
          }
        }
        double pass = SecondsSince(begin);
        ++stats_.passes;
        stats_.passSeconds += pass;
      }
      streaming_ = streaming;
      failed_ = failed;
      auto spent = Clock::now() - begin;
      if (spent < minPass_) std::this_thread::sleep_for(minPass_ - spent);
    }
    // Closing every client tells the server at once, so it does not wait out time-outs.
    std::lock_guard lock(mutex_);
    rooms_.clear();
  }

  void OpenIncomingRooms() {
    for (std::string& name : incoming_) {
      auto room = std::make_unique<BenchRoom>();
      room->name = std::move(name);
      for (int i = 0; i < kPlayersPerRoom; ++i) {
        room->players.push_back(std::make_unique<BenchPlayer>(*room, i == 0, stats_, joins_));
      }
      // A client's streams keep the phase of its entering the room. Real players enter whenever
      // they like; entering all at once would make every client send in the same millisecond.
      for (auto& player : room->players) player->Start(port_, std::chrono::microseconds(phases_(random_)));
      rooms_.push_back(std::move(room));
    }
    incoming_.clear();
  }

  uint16_t port_ = 0;
  std::chrono::microseconds minPass_;
  std::minstd_rand random_{std::random_device{}()};
  std::uniform_int_distribution<int> phases_{0, 1'000'000 / kSendRate - 1};
  std::mutex mutex_;
  std::vector<std::string> incoming_;
  std::vector<std::unique_ptr<BenchRoom>> rooms_;
  WindowStats stats_;
  LatencyHistogram joins_;
  std::atomic<int> streaming_{0};
  std::atomic<int> failed_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// [SECTION] The lobby probe

/// A lobby member at the region's front that joins the lobby twice a second while a level is
/// measured and times each join until the whole list (every room of every server) has arrived.
class LobbyProbe final : public NetListener {
 public:
  explicit LobbyProbe(uint16_t port) {
    NetClientSettings settings;
    settings.connectTimeoutMs = 15000;
    settings.log = [](const std::string&) {};
    client_ = std::make_unique<NetClient>(std::move(settings));
    client_->AddListener(this);
    client_->ConnectToAddress("127.0.0.1", port);
  }
  ~LobbyProbe() override { client_->RemoveListener(this); }

  /// Pumps for `seconds` (instead of sleeping them), expecting lists of `rooms` rooms.
  void RunFor(double seconds, size_t rooms) {
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      client_->Service();
      Step(rooms);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  /// The list latencies since the last call, and how many lists never came whole. A join under
  /// way is left out: it began before the window that starts now.
  LatencyHistogram Take(int& incomplete) {
    counted_ = false;
    incomplete = incomplete_;
    incomplete_ = 0;
    LatencyHistogram taken = std::move(lists_);
    lists_ = LatencyHistogram{};
    return taken;
  }

 private:
  static constexpr auto kInterval = std::chrono::milliseconds(500);
  static constexpr auto kGiveUp = std::chrono::seconds(5);

  void Step(size_t rooms) {
    if (asked_) {
      if (client_->InLobby() && client_->RoomList().size() >= rooms) {
        if (counted_) lists_.Add(NowNs() - askedNs_);
      } else if (Clock::now() - askedAt_ < kGiveUp) {
        return;
      } else if (counted_) {
        ++incomplete_;
      }
      asked_ = false;
      client_->LeaveLobby();
      return;
    }
    if (Clock::now() - askedAt_ < kInterval || client_->InLobby() || !client_->IsConnectedAndReady()) return;
    askedAt_ = Clock::now();
    askedNs_ = NowNs();
    asked_ = client_->JoinLobby();
    counted_ = true;
  }

  std::unique_ptr<NetClient> client_;
  bool asked_ = false;
  Clock::time_point askedAt_;
  int64_t askedNs_ = 0;
  LatencyHistogram lists_;
  int incomplete_ = 0;
  /// Whether the join under way began in the window being measured.
  bool counted_ = false;
};

// [SECTION] Options and limits

struct BenchOptions {
  /// 1000 rooms is the server's room limit; 4000 players stay under ENet's 4095 peers.
  std::vector<int> levels = {25, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1200, 1400, 1600};
  /// The server's threads for each run of one process with its in-process directory.
  std::vector<int> serverThreads = {1, 2, 4};
  /// Then a region of this many processes over Redis (0: none), each with `regionThreads`.
  int regionProcesses = 2;
  int regionThreads = 1;
  int repeat = 1;
  double holdSeconds = 4.0;
  double warmupSeconds = 1.0;
  double boundMs = 5.0;
  /// 0: half the cores (see PumpThreads).
  int threads = 0;
  /// A pump pass quicker than this sleeps out the rest: each pass costs a receive call per
  /// client, and spinning on thousands of them would take the cores the server needs.
  int minPassUs = 500;
  std::string serverPath;
};

void PrintUsage() {
  std::printf(
      "usage: bench_RoomCapacity [--levels 25,50,...] [--hold S] [--warmup S] [--bound-ms MS] [--threads N]\n"
      "                          [--pass-us US] [--server PATH] [--server-threads 1,2,4]\n"
      "                          [--region-processes 2] [--region-threads 1] [--repeat N]\n");
}

bool ParseLevels(const std::string& text, std::vector<int>& out, int most = 4000) {
  out.clear();
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    long rooms = std::strtol(item.c_str(), &end, 10);
    if (end == item.c_str() || *end != '\0' || rooms <= 0 || rooms > most) return false;
    out.push_back(static_cast<int>(rooms));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return !out.empty();
}

bool ParseOptions(int argc, char** argv, BenchOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || i + 1 >= argc) return false;
    std::string value = argv[++i];
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    bool isNumber = end != value.c_str() && *end == '\0' && number > 0.0;
    if (arg == "--levels") {
      if (!ParseLevels(value, options.levels)) return false;
    } else if (arg == "--hold" && isNumber) {
      options.holdSeconds = number;
    } else if (arg == "--warmup" && isNumber) {
      options.warmupSeconds = number;
    } else if (arg == "--bound-ms" && isNumber) {
      options.boundMs = number;
    } else if (arg == "--threads" && isNumber && number <= 256) {
      options.threads = static_cast<int>(number);
    } else if (arg == "--pass-us" && isNumber && number <= 100000) {
      options.minPassUs = static_cast<int>(number);
    } else if (arg == "--server-threads") {
      if (!ParseLevels(value, options.serverThreads, 256)) return false;
    } else if (arg == "--region-processes" && end != value.c_str() && *end == '\0' && number >= 0 && number <= 8) {
      options.regionProcesses = static_cast<int>(number);
    } else if (arg == "--repeat" && isNumber && number <= 20) {
      options.repeat = static_cast<int>(number);
    } else if (arg == "--region-threads" && isNumber && number <= 64) {
      options.regionThreads = static_cast<int>(number);
    } else if (arg == "--server") {
      options.serverPath = value;
    } else {
      return false;
    }
  }
  return true;
}

/// Thousands of clients mean thousands of sockets: the soft limit goes up to the hard one.
long RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  rlim_t before = limit.rlim_cur;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  std::printf("open files: soft limit %llu -> %llu (hard %llu)\n", static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(limit.rlim_max));
  return limit.rlim_cur == RLIM_INFINITY ? 1L << 30 : static_cast<long>(limit.rlim_cur);
}

/// --server, else the build's own, else the one beside this program.
std::string FindServer(const BenchOptions& options) {
  namespace fs = std::filesystem;
  if (!options.serverPath.empty()) return options.serverPath;
#ifdef SPACETD_BINARY_DIR
  if (fs::exists(SPACETD_BINARY_DIR "/spacetd-server")) return SPACETD_BINARY_DIR "/spacetd-server";
#endif
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "spacetd-server" : (self.parent_path() / "spacetd-server").string();
}

/// Datagrams the kernel dropped because the socket bound to `port` had a full receive buffer.
uint64_t ReceiveDrops(uint16_t port) {
  std::ifstream file("/proc/net/udp");
  std::string line;
  char wanted[16];
  std::snprintf(wanted, sizeof(wanted), ":%04X ", port);
  std::getline(file, line);  // the column names
  while (std::getline(file, line)) {
    // "sl local_address rem_address ... drops": the local address is the second field.
    std::istringstream fields(line);
    std::string slot, local;
    if (!(fields >> slot >> local) || (local + " ").find(wanted) == std::string::npos) continue;
    std::string last;
    for (std::string field; fields >> field;) last = field;
    return std::strtoull(last.c_str(), nullptr, 10);
  }
  return 0;
}

/// The machine's 1, 5 and 15 minute load averages: other work there shows up as latency here.
std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return "unknown";
  return one + " " + five + " " + fifteen;
}

int PumpThreads(const BenchOptions& options) {
  if (options.threads > 0) return options.threads;
  // Half the cores: the server needs one of its own, and more pump threads than that only
  // contend with it (each pass is a receive call per client, busy or not).
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 2, 8);
}

// [SECTION] The ramp

struct LevelResult {
  int rooms = 0;
  WindowStats stats;
  double seconds = 0.0;
  /// CPU time over wall time: 1.0 is one core.
  double serverCpu = 0.0;
  /// The busiest server thread's share of a core: what bounds one thread's rooms.
  double busiestThreadCpu = 0.0;
  double benchCpu = 0.0;
  /// The slowest pump thread's mean pass.
  double slowestPumpMs = 0.0;
  /// Datagrams to the server lost to its full receive buffer.
  uint64_t serverDrops = 0;
  /// The level's players' creates and joins until they were in their rooms.
  LatencyHistogram joins;
  /// Lobby joins until the whole list had arrived, and those that never had it all.
  LatencyHistogram lists;
  int listsIncomplete = 0;
  /// The region directory's redis-server, as a share of a core (-1: none).
  double redisCpu = -1.0;
};

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PrintHeader() {
  std::printf("\n%6s %7s %10s %9s %7s %7s %7s %9s %10s %11s %11s %9s %9s %13s %13s %9s\n", "rooms", "clients",
              "relayed/s", "delivered", "p50 ms", "p99 ms", "max ms", "ships p99", "server cpu", "busiest thr",
              "server drop", "bench cpu", "pump pass", "join p50/p99", "list p50/p99", "redis cpu");
  std::fflush(stdout);
}

void PrintLevel(const LevelResult& r, const BenchOptions& options) {
  const WindowStats& s = r.stats;
  double perSecond = static_cast<double>(s.received) / r.seconds;
  double delivered = s.sent == 0 ? 0.0
                                 : 100.0 * static_cast<double>(s.received) /
                                       (static_cast<double>(kPlayersPerRoom - 1) * static_cast<double>(s.sent));
  char redis[16] = "-";
  if (r.redisCpu >= 0.0) std::snprintf(redis, sizeof(redis), "%.1f%%", r.redisCpu * 100.0);
  std::printf("%6d %7d %10.0f %8.1f%% %7.2f %7.2f %7.2f %9.2f %9.0f%% %10.0f%% %11llu %8.0f%% %6.2f ms %6.1f/%6.1f %6.1f/%6.1f %9s\n",
              r.rooms, r.rooms * kPlayersPerRoom, perSecond, delivered, s.latency.PercentileMs(0.50),
              s.latency.PercentileMs(0.99), s.latency.MaxMs(), s.shipLists.PercentileMs(0.99), r.serverCpu * 100.0,
              r.busiestThreadCpu * 100.0, static_cast<unsigned long long>(r.serverDrops), r.benchCpu * 100.0,
              r.slowestPumpMs, r.joins.PercentileMs(0.50), r.joins.PercentileMs(0.99), r.lists.PercentileMs(0.50),
              r.lists.PercentileMs(0.99), redis);
  if (r.listsIncomplete > 0) std::printf("       ^ %d lobby lists did not come whole within 5 s\n", r.listsIncomplete);
  // Passes much slower than asked for mean the bench (or the machine) adds its own delay.
  if (r.slowestPumpMs > 2.0 * options.minPassUs / 1000.0) {
    std::printf("       ^ pump passes fell behind: this level's latency includes the bench's own delay\n");
  }
  std::fflush(stdout);
}

class Ramp {
 public:
  /// `servers` make the region (the first one's first port is its front); `redis` is its directory, if any.
  Ramp(const BenchOptions& options, std::vector<SpawnedServer*> servers, std::vector<uint16_t> ports, long fileLimit,
       SpawnedServer* redis)
      : options_(options),
        servers_(std::move(servers)),
        redis_(redis),
        ports_(std::move(ports)),
        fileLimit_(fileLimit),
        probe_(ports_.front()) {
    std::chrono::microseconds minPass(options.minPassUs);
    for (int i = 0; i < PumpThreads(options); ++i) pumps_.push_back(std::make_unique<Pump>(ports_.front(), minPass));
  }

  /// Runs every level until one fails; returns why it stopped early (empty if it did not).
  std::string Run() {
    PrintHeader();
    for (int rooms : options_.levels) {
      long files = static_cast<long>(rooms) * kPlayersPerRoom + kSpareFiles;
      if (files > fileLimit_) {
        return "the open-file limit (" + std::to_string(fileLimit_) + ") stops it before " + std::to_string(rooms) +
               " rooms (" + std::to_string(files) + " descriptors needed)";
      }
      if (std::string why = OpenRooms(rooms); !why.empty()) return why;
      LatencyHistogram joins;
      for (auto& pump : pumps_) joins.Merge(pump->TakeJoins());
      LevelResult result = Measure(rooms);
      result.joins = std::move(joins);
      PrintLevel(result, options_);
      results_.push_back(result);
      if (std::string why = Failures(); !why.empty()) return "players dropped during the level: " + why;
      double p99 = result.stats.latency.PercentileMs(0.99);
      if (p99 < options_.boundMs) {
        bestRooms_ = rooms;
      } else {
        overBound_.emplace_back(rooms, p99);
      }
      if (p99 > 2.0 * options_.boundMs) return "p99 is well over the bound";
    }
    return {};
  }

  int BestRooms() const { return bestRooms_; }
  /// Rooms over the busiest server thread's share of a core at the most rooms measured: what
  /// the setup would hold were its busiest thread the only limit (0 when nothing was measured).
  /// A busy machine moves p99 a lot and this much less.
  double RoomsPerBusiestCore() const {
    if (results_.empty() || results_.back().busiestThreadCpu <= 0.0) return 0.0;
    return results_.back().rooms / results_.back().busiestThreadCpu;
  }
  /// The level with that many rooms, if it was measured.
  const LevelResult* Level(int rooms) const {
    for (const LevelResult& r : results_) {
      if (r.rooms == rooms) return &r;
    }
    return nullptr;
  }

  /// Smaller levels than BestRooms() that went over the bound (a busy machine does that).
  std::string OverBoundBelowBest() const {
    std::string text;
    for (const auto& [rooms, p99] : overBound_) {
      if (rooms >= bestRooms_) continue;
      char item[64];
      std::snprintf(item, sizeof(item), "%s%d rooms (p99 %.2f ms)", text.empty() ? "" : ", ", rooms, p99);
      text += item;
    }
    return text;
  }

  void Stop() {
    for (auto& pump : pumps_) pump->Stop();
  }

 private:
  /// Adds rooms up to `rooms` and waits until every player streams.
  std::string OpenRooms(int rooms) {
    for (; openRooms_ < rooms; ++openRooms_) {
      pumps_[static_cast<size_t>(openRooms_) % pumps_.size()]->AddRoom("capacity-" + std::to_string(openRooms_));
    }
    auto start = Clock::now();
    int wanted = rooms * kPlayersPerRoom;
    while (SecondsSince(start) < kJoinTimeoutSeconds) {
      for (SpawnedServer* server : servers_) {
        if (!server->Alive()) return "a server exited:\n" + server->Tail();
      }
      if (std::string why = Failures(); !why.empty()) return "players could not join: " + why;
      int streaming = 0;
      for (auto& pump : pumps_) streaming += pump->Streaming();
      if (streaming == wanted) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "players still not in their rooms after " + std::to_string(static_cast<int>(kJoinTimeoutSeconds)) + " s";
  }

  std::string Failures() {
    int failed = 0;
    std::string first;
    for (auto& pump : pumps_) {
      if (pump->Failed() == 0) continue;
      failed += pump->Failed();
      if (first.empty()) first = pump->FirstFailure();
    }
    return failed == 0 ? std::string() : std::to_string(failed) + " failed, first " + first;
  }

  LevelResult Measure(int rooms) {
    probe_.RunFor(options_.warmupSeconds, static_cast<size_t>(rooms));
    int incomplete = 0;
    probe_.Take(incomplete);
    for (auto& pump : pumps_) pump->TakeWindow();
    auto start = Clock::now();
    double cpuBefore = CpuSeconds();
    std::map<long, double> threadsBefore = ThreadCpuSeconds();
    double redisBefore = redis_ ? redis_->CpuSeconds() : 0.0;
    uint64_t dropsBefore = Drops();
    double ownCpuBefore = OwnCpuSeconds();
    probe_.RunFor(options_.holdSeconds, static_cast<size_t>(rooms));
    LevelResult result;
    result.rooms = rooms;
    for (auto& pump : pumps_) {
      WindowStats window = pump->TakeWindow();
      result.slowestPumpMs = std::max(result.slowestPumpMs, window.MeanPassMs());
      result.stats.Merge(window);
    }
    result.seconds = SecondsSince(start);
    result.serverCpu = (CpuSeconds() - cpuBefore) / result.seconds;
    for (const auto& [tid, seconds] : ThreadCpuSeconds()) {
      double before = threadsBefore.count(tid) ? threadsBefore[tid] : 0.0;
      result.busiestThreadCpu = std::max(result.busiestThreadCpu, (seconds - before) / result.seconds);
    }
    if (redis_) result.redisCpu = (redis_->CpuSeconds() - redisBefore) / result.seconds;
    result.benchCpu = (OwnCpuSeconds() - ownCpuBefore) / result.seconds;
    result.serverDrops = Drops() - dropsBefore;
    result.lists = probe_.Take(result.listsIncomplete);
    return result;
  }

  /// Over every server process of the region.
  double CpuSeconds() const {
    double seconds = 0.0;
    for (SpawnedServer* server : servers_) seconds += server->CpuSeconds();
    return seconds;
  }
  std::map<long, double> ThreadCpuSeconds() const {
    std::map<long, double> threads;
    for (SpawnedServer* server : servers_) threads.merge(server->ThreadCpuSeconds());
    return threads;
  }

  uint64_t Drops() const {
    uint64_t drops = 0;
    for (uint16_t port : ports_) drops += ReceiveDrops(port);
    return drops;
  }

  const BenchOptions& options_;
  std::vector<SpawnedServer*> servers_;
  SpawnedServer* redis_ = nullptr;
  std::vector<uint16_t> ports_;
  long fileLimit_ = 0;
  LobbyProbe probe_;
  std::vector<std::unique_ptr<Pump>> pumps_;
  std::vector<LevelResult> results_;
  int openRooms_ = 0;
  int bestRooms_ = 0;
  std::vector<std::pair<int, double>> overBound_;
};


/// How a run's region is made: processes, threads in each, and where their directory lives.
struct Setup {
  int processes = 1;
  int threads = 1;
  bool redis = false;

  std::string Label() const {
    return std::to_string(processes) + (processes == 1 ? " process" : " processes") + " x " + std::to_string(threads) +
           (threads == 1 ? " thread" : " threads") + (redis ? ", Redis" : ", in-process");
  }
};

/// One run's outcome, for the table at the end.
struct RunResult {
  Setup setup;
  int bestRooms = 0;
  double p99AtBest = 0.0;
  double cpuAtBest = 0.0;
  double busiestAtBest = 0.0;
  double redisCpuAtBest = -1.0;
  /// Creates and joins, and lobby lists, at the best level.
  double joinP50 = 0.0, joinP99 = 0.0, listP50 = 0.0, listP99 = 0.0;
  /// p99 at 500 rooms, -1 when that level was not reached.
  double p99At500 = -1.0;
  double roomsPerBusiestCore = 0.0;
  std::string stopped;
  std::string overBelow;
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

/// Whether something accepts TCP connections on the loopback port, trying for up to `timeoutMs`.
bool WaitForTcp(uint16_t port, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    if (open) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// Starts one server process of the region and adds its ports to `ports`; why not, if it did not start.
std::string StartServer(SpawnedServer& server, const std::string& path, const BenchOptions& options,
                        const Setup& setup, uint16_t redisPort, std::vector<uint16_t>& ports) {
  // Room for the top level's players; the server's connection cap follows from it.
  int maxUsers = options.levels.back() * kPlayersPerRoom;
  std::vector<std::string> args = {"--port", "0", "--bind", "127.0.0.1", "--max-users", std::to_string(maxUsers),
                                   "--max-rooms", std::to_string(std::max(options.levels.back(), 1000)),
                                   // Every client of the bench comes from the loopback address.
                                   "--per-address", std::to_string(maxUsers + 16), "--threads",
                                   std::to_string(setup.threads)};
  if (setup.redis) {
    args.push_back("--directory");
    args.push_back("redis://127.0.0.1:" + std::to_string(redisPort));
  }
  if (!server.Start(path, args)) return "could not start " + path;
  uint16_t port = server.WaitForPort(10000);
  for (int waited = 0; port != 0 && static_cast<int>(server.Ports().size()) < setup.threads && waited < 5000;
       waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (port == 0 || server.Ports().empty()) return path + " did not start listening:\n" + server.Tail();
  for (uint16_t own : server.Ports()) ports.push_back(own);
  return {};
}

RunResult RunSetup(const BenchOptions& options, const std::string& path, const Setup& setup, long fileLimit) {
  RunResult run;
  run.setup = setup;
  SpawnedServer redis;
  uint16_t redisPort = 0;
  if (setup.redis) {
    redisPort = RedisServerProcess::FreeTcpPort();
    if (!redis.Start(RedisServerProcess::Find(), {"--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "",
                                         "--appendonly", "no"}) ||
        !WaitForTcp(redisPort, 10000)) {
      run.stopped = "redis-server did not start:\n" + redis.Tail();
      return run;
    }
  }
  std::vector<std::unique_ptr<SpawnedServer>> servers;
  std::vector<SpawnedServer*> region;
  std::vector<uint16_t> ports;
  for (int i = 0; i < setup.processes; ++i) {
    servers.push_back(std::make_unique<SpawnedServer>());
    region.push_back(servers.back().get());
    run.stopped = StartServer(*servers.back(), path, options, setup, redisPort, ports);
    if (!run.stopped.empty()) return run;
  }
  std::printf("\n== %s on 127.0.0.1:%u", setup.Label().c_str(), ports.front());
  if (setup.redis) std::printf(", directory redis-server on 127.0.0.1:%u", redisPort);
  std::printf("; load average %s\n", LoadAverage().c_str());
  Ramp ramp(options, region, ports, fileLimit, setup.redis ? &redis : nullptr);
  run.stopped = ramp.Run();
  ramp.Stop();
  for (auto& server : servers) server->Stop();
  redis.Stop();
  if (!run.stopped.empty()) std::printf("stopped early: %s\n", run.stopped.c_str());
  run.bestRooms = ramp.BestRooms();
  if (const LevelResult* best = ramp.Level(run.bestRooms)) {
    run.p99AtBest = best->stats.latency.PercentileMs(0.99);
    run.cpuAtBest = best->serverCpu;
    run.busiestAtBest = best->busiestThreadCpu;
    run.redisCpuAtBest = best->redisCpu;
    run.joinP50 = best->joins.PercentileMs(0.50);
    run.joinP99 = best->joins.PercentileMs(0.99);
    run.listP50 = best->lists.PercentileMs(0.50);
    run.listP99 = best->lists.PercentileMs(0.99);
  }
  if (const LevelResult* at500 = ramp.Level(500)) run.p99At500 = at500->stats.latency.PercentileMs(0.99);
  run.overBelow = ramp.OverBoundBelowBest();
  run.roomsPerBusiestCore = ramp.RoomsPerBusiestCore();
  return run;
}

void PrintRuns(const std::vector<RunResult>& runs, const BenchOptions& options) {
  std::printf("\nside by side (bound p99 < %.2f ms; load average now %s):\n", options.boundMs, LoadAverage().c_str());
  std::printf("%-32s %10s %10s %10s %11s %9s %13s %13s %14s %12s  %s\n", "setup", "most rooms", "p99 there",
              "server cpu", "busiest thr", "redis cpu", "join p50/p99", "list p50/p99", "p99 @500 rooms", "by cpu",
              "notes");
  for (const RunResult& run : runs) {
    char at500[32] = "not reached";
    if (run.p99At500 >= 0) std::snprintf(at500, sizeof(at500), "%.2f ms", run.p99At500);
    char redis[16] = "-";
    if (run.redisCpuAtBest >= 0) std::snprintf(redis, sizeof(redis), "%.1f%%", run.redisCpuAtBest * 100.0);
    std::string notes = run.stopped.empty() ? std::string("ran every level") : "stopped: " + run.stopped;
    if (!run.overBelow.empty()) notes += "; over the bound below it: " + run.overBelow;
    if (notes.size() > 90) notes = notes.substr(0, 87) + "...";
    std::printf("%-32s %10d %7.2f ms %9.0f%% %10.0f%% %9s %6.1f/%6.1f %6.1f/%6.1f %14s %12.0f  %s\n",
                run.setup.Label().c_str(), run.bestRooms, run.p99AtBest, run.cpuAtBest * 100.0, run.busiestAtBest * 100.0,
                redis, run.joinP50, run.joinP99, run.listP50, run.listP99, at500, run.roomsPerBusiestCore, notes.c_str());
  }
  std::printf(
      "(join: a player's create or join until it is in its room, redirects included; list: a lobby join at the\n"
      " region's front until every room of every server has arrived; both in ms, at the level of most rooms;\n"
      " by cpu: the rooms it would hold were its busiest thread's core the only limit, from the most rooms run)\n");
  bool met = std::any_of(runs.begin(), runs.end(),
                         [&](const RunResult& r) { return r.p99At500 >= 0 && r.p99At500 < options.boundMs * 0.6; });
  std::printf("goal 500 rooms of %d at p99 under %.2f ms with margin (under %.2f ms): %s\n", kPlayersPerRoom,
              options.boundMs, options.boundMs * 0.6, met ? "met" : "not met");
  // The region against one process with as many threads as each of its own, each at its best
  // run: what spreading over processes through Redis gives.
  auto best = [&](bool redis, auto figure) {
    double most = -1.0;
    for (const RunResult& run : runs) {
      if (run.setup.redis == redis && run.setup.threads == options.regionThreads) most = std::max(most, figure(run));
    }
    return most;
  };
  auto rooms = [](const RunResult& run) { return static_cast<double>(run.bestRooms); };
  auto byCpu = [](const RunResult& run) { return run.roomsPerBusiestCore; };
  double many = best(true, rooms), one = best(false, rooms);
  if (many < 0 || one < 0) return;
  double ratio = one > 0 ? many / one : 0.0;
  std::printf("goal %d processes over Redis hold 1.8 times the rooms of 1 (%d thread%s each; best runs %.0f and %.0f "
              "rooms): %.2f times, %s\n",
              options.regionProcesses, options.regionThreads, options.regionThreads == 1 ? "" : "s", many, one, ratio,
              ratio >= 1.8 ? "met" : "not met");
  double cpuOne = best(false, byCpu), cpuMany = best(true, byCpu);
  if (cpuOne > 0) std::printf("  by cpu: %.0f against %.0f rooms, %.2f times\n", cpuMany, cpuOne, cpuMany / cpuOne);
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options;
  if (!ParseOptions(argc, argv, options)) {
    PrintUsage();
    return 2;
  }
  long fileLimit = RaiseFileLimit();
  std::string path = FindServer(options);
  if (!std::filesystem::exists(path)) {
    std::printf("no server at %s (build the spacetd-server target, or pass --server PATH)\n", path.c_str());
    return 1;
  }
  std::printf("server: %s\n", path.c_str());
  std::printf(
      "rooms of %d players; each streams a %zu-byte turret record at %d Hz, the master also a %zu-byte ship "
      "list; %d relayed messages per room per second\n",
      kPlayersPerRoom, kTurretRecordBytes, kSendRate, kShipListBytes, kRelayedPerRoomPerSecond);
  std::printf(
      "%d pump threads (a pass at most every %d us); %.1f s warm-up and %.1f s measured per level; "
      "bound p99 < %.2f ms\n",
      PumpThreads(options), options.minPassUs, options.warmupSeconds, options.holdSeconds, options.boundMs);
  std::printf("machine: %u cores, load average %s\n", std::thread::hardware_concurrency(), LoadAverage().c_str());
  std::printf(
      "latency: the owner writing a message to another player receiving it: the server's relay, both "
      "loopback hops and up to one pump pass of waiting at the receiver\n");

  std::vector<Setup> setups;
  for (int threads : options.serverThreads) setups.push_back(Setup{1, threads, false});
  if (options.regionProcesses > 0 && RedisServerProcess::Find().empty()) {
    std::printf("\nno redis-server installed: the region over Redis is not measured\n");
  } else if (options.regionProcesses > 0) {
    setups.push_back(Setup{options.regionProcesses, options.regionThreads, true});
  }
  std::vector<RunResult> runs;
  for (int turn = 0; turn < options.repeat; ++turn) {
    for (const Setup& setup : setups) runs.push_back(RunSetup(options, path, setup, fileLimit));
  }
  PrintRuns(runs, options);
  return 0;
}

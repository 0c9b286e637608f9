// How many rooms one spacetd-server process holds: four-player rooms streaming turret records and
// the master's ship list, stepped up until the relay's p99 latency passes its bound; once for each
// server thread count asked for, the results side by side at the end.
//
//   bench_RoomCapacity [--levels 25,50,100] [--hold S] [--warmup S] [--bound-ms MS] [--threads N]
//                      [--pass-us US] [--server PATH] [--server-threads 1,2,4]
// Build the spacetd-server target too: the bench starts the real program on a free loopback port.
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

#include "SpawnedServer.h"
#include "platform/net/NetClient.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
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
  BenchPlayer(BenchRoom& room, bool master, WindowStats& stats) : room_(room), master_(master), stats_(stats) {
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
  void OnJoinedRoom() override { BeginStreaming(); }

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
        room->players.push_back(std::make_unique<BenchPlayer>(*room, i == 0, stats_));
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
  std::atomic<int> streaming_{0};
  std::atomic<int> failed_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// [SECTION] Options and limits

struct BenchOptions {
  /// 1000 rooms is the server's room limit; 4000 players stay under ENet's 4095 peers.
  std::vector<int> levels = {25, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1200, 1400, 1600};
  /// The server's threads for each run.
  std::vector<int> serverThreads = {1, 2, 4};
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
      "                          [--pass-us US] [--server PATH] [--server-threads 1,2,4]\n");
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
};

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PrintHeader() {
  std::printf("\n%6s %7s %10s %9s %7s %7s %7s %9s %10s %11s %11s %9s %9s\n", "rooms", "clients", "relayed/s",
              "delivered", "p50 ms", "p99 ms", "max ms", "ships p99", "server cpu", "busiest thr", "server drop",
              "bench cpu", "pump pass");
  std::fflush(stdout);
}

void PrintLevel(const LevelResult& r, const BenchOptions& options) {
  const WindowStats& s = r.stats;
  double perSecond = static_cast<double>(s.received) / r.seconds;
  double delivered = s.sent == 0 ? 0.0
                                 : 100.0 * static_cast<double>(s.received) /
                                       (static_cast<double>(kPlayersPerRoom - 1) * static_cast<double>(s.sent));
  std::printf("%6d %7d %10.0f %8.1f%% %7.2f %7.2f %7.2f %9.2f %9.0f%% %10.0f%% %11llu %8.0f%% %6.2f ms\n", r.rooms,
              r.rooms * kPlayersPerRoom, perSecond, delivered, s.latency.PercentileMs(0.50),
              s.latency.PercentileMs(0.99), s.latency.MaxMs(), s.shipLists.PercentileMs(0.99), r.serverCpu * 100.0,
              r.busiestThreadCpu * 100.0, static_cast<unsigned long long>(r.serverDrops), r.benchCpu * 100.0,
              r.slowestPumpMs);
  // Passes much slower than asked for mean the bench (or the machine) adds its own delay.
  if (r.slowestPumpMs > 2.0 * options.minPassUs / 1000.0) {
    std::printf("       ^ pump passes fell behind: this level's latency includes the bench's own delay\n");
  }
  std::fflush(stdout);
}

class Ramp {
 public:
  Ramp(const BenchOptions& options, SpawnedServer& server, std::vector<uint16_t> ports, long fileLimit)
      : options_(options), server_(server), ports_(std::move(ports)), fileLimit_(fileLimit) {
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
      LevelResult result = Measure(rooms);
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
      if (!server_.Alive()) return "the server exited:\n" + server_.Tail();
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
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.warmupSeconds));
    for (auto& pump : pumps_) pump->TakeWindow();
    auto start = Clock::now();
    double cpuBefore = server_.CpuSeconds();
    std::map<long, double> threadsBefore = server_.ThreadCpuSeconds();
    uint64_t dropsBefore = Drops();
    double ownCpuBefore = OwnCpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.holdSeconds));
    LevelResult result;
    result.rooms = rooms;
    for (auto& pump : pumps_) {
      WindowStats window = pump->TakeWindow();
      result.slowestPumpMs = std::max(result.slowestPumpMs, window.MeanPassMs());
      result.stats.Merge(window);
    }
    result.seconds = SecondsSince(start);
    result.serverCpu = (server_.CpuSeconds() - cpuBefore) / result.seconds;
    for (const auto& [tid, seconds] : server_.ThreadCpuSeconds()) {
      double before = threadsBefore.count(tid) ? threadsBefore[tid] : 0.0;
      result.busiestThreadCpu = std::max(result.busiestThreadCpu, (seconds - before) / result.seconds);
    }
    result.benchCpu = (OwnCpuSeconds() - ownCpuBefore) / result.seconds;
    result.serverDrops = Drops() - dropsBefore;
    return result;
  }

  uint64_t Drops() const {
    uint64_t drops = 0;
    for (uint16_t port : ports_) drops += ReceiveDrops(port);
    return drops;
  }

  const BenchOptions& options_;
  SpawnedServer& server_;
  std::vector<uint16_t> ports_;
  long fileLimit_ = 0;
  std::vector<std::unique_ptr<Pump>> pumps_;
  std::vector<LevelResult> results_;
  int openRooms_ = 0;
  int bestRooms_ = 0;
  std::vector<std::pair<int, double>> overBound_;
};


/// One server run's outcome, for the table at the end.
struct RunResult {
  int serverThreads = 0;
  int bestRooms = 0;
  double p99AtBest = 0.0;
  double cpuAtBest = 0.0;
  double busiestAtBest = 0.0;
  /// p99 at 500 rooms, -1 when that level was not reached.
  double p99At500 = -1.0;
  std::string stopped;
  std::string overBelow;
};

RunResult RunServer(const BenchOptions& options, const std::string& path, int threads, long fileLimit) {
  RunResult run;
  run.serverThreads = threads;
  // Room for the top level's players; the server's connection cap follows from it.
  int maxUsers = options.levels.back() * kPlayersPerRoom;
  SpawnedServer server;
  if (!server.Start(path, {"--port", "0", "--bind", "127.0.0.1", "--max-users", std::to_string(maxUsers),
                           "--max-rooms", std::to_string(std::max(options.levels.back(), 1000)),
                           // Every client of the bench comes from the loopback address.
                           "--per-address", std::to_string(maxUsers + 16), "--threads",
                           std::to_string(threads)})) {
    run.stopped = "could not start " + path;
    return run;
  }
  uint16_t port = server.WaitForPort(5000);
  for (int waited = 0; port != 0 && static_cast<int>(server.Ports().size()) < threads && waited < 5000; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<uint16_t> ports = server.Ports();
  if (port == 0 || ports.empty()) {
    run.stopped = path + " did not start listening:\n" + server.Tail();
    return run;
  }
  std::printf("\n== server with %d thread%s (pid %d) on 127.0.0.1:%u; load average %s\n", threads,
              threads == 1 ? "" : "s", static_cast<int>(server.Pid()), port, LoadAverage().c_str());
  Ramp ramp(options, server, ports, fileLimit);
  run.stopped = ramp.Run();
  ramp.Stop();
  server.Stop();
  if (!run.stopped.empty()) std::printf("stopped early: %s\n", run.stopped.c_str());
  run.bestRooms = ramp.BestRooms();
  if (const LevelResult* best = ramp.Level(run.bestRooms)) {
    run.p99AtBest = best->stats.latency.PercentileMs(0.99);
    run.cpuAtBest = best->serverCpu;
    run.busiestAtBest = best->busiestThreadCpu;
  }
  if (const LevelResult* at500 = ramp.Level(500)) run.p99At500 = at500->stats.latency.PercentileMs(0.99);
  run.overBelow = ramp.OverBoundBelowBest();
  return run;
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

  std::vector<RunResult> runs;
  for (int threads : options.serverThreads) runs.push_back(RunServer(options, path, threads, fileLimit));

  std::printf("\nside by side (bound p99 < %.2f ms; load average now %s):\n", options.boundMs, LoadAverage().c_str());
  std::printf("%14s %12s %12s %12s %12s %14s  %s\n", "server threads", "most rooms", "p99 there", "server cpu",
              "busiest thr", "p99 @500 rooms", "notes");
  for (const RunResult& run : runs) {
    char at500[32];
    if (run.p99At500 < 0) {
      std::snprintf(at500, sizeof(at500), "not reached");
    } else {
      std::snprintf(at500, sizeof(at500), "%.2f ms", run.p99At500);
    }
    std::string notes = run.stopped.empty() ? std::string("ran every level") : "stopped: " + run.stopped;
    if (!run.overBelow.empty()) notes += "; over the bound below it: " + run.overBelow;
    if (notes.size() > 90) notes = notes.substr(0, 87) + "...";
    std::printf("%14d %12d %9.2f ms %11.0f%% %11.0f%% %14s  %s\n", run.serverThreads, run.bestRooms, run.p99AtBest,
                run.cpuAtBest * 100.0, run.busiestAtBest * 100.0, at500, notes.c_str());
  }
  bool met = std::any_of(runs.begin(), runs.end(),
                         [&](const RunResult& r) { return r.p99At500 >= 0 && r.p99At500 < options.boundMs * 0.6; });
  std::printf("goal 500 rooms of %d at p99 under %.2f ms with margin (under %.2f ms): %s\n", kPlayersPerRoom,
              options.boundMs, options.boundMs * 0.6, met ? "met" : "not met");
  return 0;
}

// The local board server under load: one client and then eight, each on one kept-open
// connection, adding entries to a board held at its capacity (so every add of a new name also
// drops the worst one) and reading single entries back. Each add is committed before its reply,
// as in play.
//
//   bench_BoardServer [--rows 5000] [--seconds 3] [--clients 1,8] [--server PATH] [--dir DIR]
// Build the spacetd-boards target too: the bench starts the real program on a free loopback port,
// with its database in DIR (default: a fresh folder in the build tree, on the disk it lives on).
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SpawnedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using spacetd::bench::SpawnedServer;

constexpr double kAddGoalPerSecond = 1000;
constexpr double kReadGoalPerSecond = 5000;
// One limit serves both adds and reads: the time within which 99 of 100 answered requests must
// finish.
constexpr double kP99GoalMs = 20;

struct Options {
  int rows = 5000;
  double seconds = 3;
  std::vector<int> clients = {1, 8};
  std::string server = SPACETD_BINARY_DIR "/spacetd-boards";
  // Left empty, main makes a folder named after the process id and removes it at the end.
  std::string dir;
};

// The tally of one thread or, once Run has added them up, of a whole run. A latency is stored only
// for a request that counts as done, so failures never shift the percentiles.
struct Phase {
  uint64_t done = 0;
  uint64_t failed = 0;
  double seconds = 0;
  std::vector<double> latenciesMs;

  double PerSecond() const { return seconds > 0 ? static_cast<double>(done) / seconds : 0; }
  // Nearest-rank percentile, p from 0 to 1. It sorts the samples in place, which is why it is not
  // const. With 150 samples and p = 0.99 the rank is ceil(148.5) = 149, so index 148 is returned;
  // no samples give 0.
  double PercentileMs(double p) {
    if (latenciesMs.empty()) return 0;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(latenciesMs.size())));
    return latenciesMs[std::min(latenciesMs.size() - 1, rank == 0 ? 0 : rank - 1)];
  }
};

std::unique_ptr<httplib::Client> Connect(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  // Without keep-alive each request would also pay for a new connection, and without no-delay
  // small packets could be held back, so the latencies would measure the network stack.
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  // A reply that stays out for 10 seconds comes back as a failed request instead of blocking the
  // thread for good.
  client->set_read_timeout(10, 0);
  return client;
}

// `clients` threads, each on its own kept-open connection, sending `path(thread, n)` for `seconds`.
template <class PathOf>
Phase Run(int port, int clients, double seconds, PathOf path) {
  // Sized before any thread starts and never resized, so each thread can hold a reference to its
  // own element and count without a lock.
  std::vector<Phase> perThread(static_cast<size_t>(clients));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      auto client = Connect(port);
      Phase& mine = perThread[static_cast<size_t>(t)];
      while (!go) std::this_thread::yield();
      // Each thread sets its own deadline after the start signal, so time spent creating threads
      // does not shorten its share.
      const auto end = Clock::now() + std::chrono::duration<double>(seconds);
      for (uint64_t n = 0; Clock::now() < end; ++n) {
        const auto start = Clock::now();
        // All threads call the same `path` object at once, so whatever it captures must bear
        // concurrent use.
        auto reply = client->Get(path(t, n).c_str());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (reply && reply->status == 200) {
          ++mine.done;
          mine.latenciesMs.push_back(ms);
        } else {
          ++mine.failed;
        }
      }
    });
  }
  const auto start = Clock::now();
  go = true;
  for (std::thread& thread : threads) thread.join();
  Phase all;
  // The deadline is checked only before a request is sent, so the last ones run past it. Dividing
  // by the time up to the last join counts that overrun too.
  all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (Phase& phase : perThread) {
    all.done += phase.done;
    all.failed += phase.failed;
    all.latenciesMs.insert(all.latenciesMs.end(), phase.latenciesMs.begin(), phase.latenciesMs.end());
  }
  return all;
}

// "1,8" gives {1, 8}; an empty text gives an empty list, which main turns down.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> values;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::atoi(item.c_str()));
  return values;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_BoardServer [--rows N] [--seconds S] [--clients 1,8] [--server PATH] [--dir DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Every option takes a value, so a name in last place is a usage error.
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--rows") options.rows = std::atoi(value.c_str());
    else if (arg == "--seconds") options.seconds = std::atof(value.c_str());
    else if (arg == "--clients") options.clients = ParseList(value);
    else if (arg == "--server") options.server = value;
    else if (arg == "--dir") options.dir = value;
    else return Usage();
  }
  // The row count is later a divisor in the score and name formulas, so it must not be 0. Text
  // that is no number reads as 0 and ends here too.
  if (options.rows < 1 || options.seconds <= 0 || options.clients.empty()) return Usage();
  // Must be noted before the next line fills in the folder.
  const bool ownDir = options.dir.empty();
  if (ownDir) options.dir = SPACETD_BINARY_DIR "/bench-data/boards-" + std::to_string(getpid());
  // The board starts empty: whatever the folder held is removed, also one given with --dir.
  std::filesystem::remove_all(options.dir);
  std::filesystem::create_directories(options.dir);

  SpawnedServer server;
  const std::string config = options.dir + "/boards.json";
  // Port 0 lets the system choose a free one, which is asked for below. The capacity equals the
  // rows filled in, so the board is full when measuring starts.
  if (!server.Start(options.server, {"--db", options.dir + "/boards.sqlite", "--port", "0", "--capacity",
                                     std::to_string(options.rows), "--write-config", config})) {
    std::fprintf(stderr, "cannot start %s\n", options.server.c_str());
    return 1;
  }
  const int port = server.WaitForPort(10000);
  if (port == 0) {
    std::fprintf(stderr, "spacetd-boards did not start:\n%s\n", server.Tail().c_str());
    return 1;
  }
  std::ifstream configFile(config);
  const nlohmann::json codes = nlohmann::json::parse(configFile, nullptr, false);
  const std::string write = "/lb/" + codes.value("privateEasyCode", std::string()) + "/add/";
  const std::string read = "/lb/" + codes.value("publicEasyCode", std::string()) + "/pipe-get/";

  // The board at its capacity, with names the reads can ask for.
  auto name = [](int n) { return "u100_0_dev" + std::to_string(n) + "_Player"; };
  {
    // The threads take every eighth number from their own start, so no name is sent twice: with
    // 5000 rows, thread 0 adds 0, 8, ... 4992.
    const int fillers = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < fillers; ++t) {
      threads.emplace_back([&, t] {
        auto client = Connect(port);
        for (int n = t; n < options.rows; n += fillers)
          client->Get((write + name(n) + "/" + std::to_string(100000 + n) + "/1/5").c_str());
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  std::printf("board of %d entries; database in %s\n\n", options.rows, options.dir.c_str());
  std::printf("%-8s %-6s %12s %10s %10s %10s %8s\n", "clients", "kind", "per second", "p50 ms", "p99 ms", "max ms",
              "failed");

  // Shared by all threads and kept across the client counts, so a later run never sends a name
  // again.
  std::atomic<uint64_t> fresh{0};
  bool met = true;
  for (int clients : options.clients) {
    // New names with scores inside the board's range: each is stored and the worst entry goes.
    Phase adds = Run(port, clients, options.seconds, [&](int, uint64_t) {
      // Multiplying by 7919 scatters the scores: with 5000 rows, n = 1 gives 102919 and n = 2
      // gives 100838.
      uint64_t n = fresh++;
      return write + "u100_0_new" + std::to_string(n) + "_Bench/" + std::to_string(100000 + (n * 7919) % options.rows) +
             "/1/5";
    });
    // Each thread starts elsewhere and strides through the names: with 5000 rows, thread 1 asks
    // for 4729, then 2648.
    Phase reads = Run(port, clients, options.seconds, [&](int t, uint64_t n) {
      return read + name(static_cast<int>((static_cast<uint64_t>(t) * 104729 + n * 7919) % static_cast<uint64_t>(options.rows)));
    });
    struct Row {
      const char* kind;
      Phase* phase;
      double goal;
    };
    for (Row row : {Row{"add", &adds, kAddGoalPerSecond}, Row{"read", &reads, kReadGoalPerSecond}}) {
      // Taken before the print because it sorts the samples; the last one is then the maximum.
      const double p99 = row.phase->PercentileMs(0.99);
      std::printf("%-8d %-6s %12.0f %10.2f %10.2f %10.2f %8llu\n", clients, row.kind, row.phase->PerSecond(),
                  row.phase->PercentileMs(0.5), p99,
                  row.phase->latenciesMs.empty() ? 0.0 : row.phase->latenciesMs.back(),
                  static_cast<unsigned long long>(row.phase->failed));
      // One failed request is enough to miss the goals.
      if (clients == 8 && (row.phase->PerSecond() < row.goal || p99 > kP99GoalMs || row.phase->failed)) met = false;
    }
  }
  std::printf("\ngoals with 8 clients: at least %.0f adds and %.0f reads a second, p99 under %.0f ms: %s\n",
              kAddGoalPerSecond, kReadGoalPerSecond, kP99GoalMs, met ? "met" : "NOT met");
  // The server must end before its database folder is removed.
  server.Stop();
  if (ownDir) std::filesystem::remove_all(options.dir);
  // Missed goals are only printed; they do not change the exit code.
  return 0;
}

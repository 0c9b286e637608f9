// The room servers of one region address on several threads: the front on the region's port,
// the others on ports of their own, sharing one directory of rooms and lobby-wide limits.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/server/RoomServer.h"

namespace engine::netserver {

class RoomService {
 public:
  /// A thread for every core of the machine, at least one.
  static int DefaultThreads();

  RoomService() = default;
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  /// Starts `threads` servers. The first binds `settings.port`; the others bind the ports after
  /// it (any free ports when that is 0). False (with a log line) if one cannot listen.
  bool Start(const RoomServerSettings& settings, int threads);
  void Stop();
  /// The region's port (the front's).
  uint16_t Port() const;
  int Threads() const { return static_cast<int>(shards_.size()); }
  /// All servers' counters summed, one line; asks each thread and waits up to `timeoutMs`.
  std::string Report(int timeoutMs = 1000);

 private:
  struct Shard {
    std::unique_ptr<RoomServer> server;
    std::thread thread;
    std::atomic<bool> reportWanted{false};
    std::atomic<bool> reportReady{false};
    ServerCounters report;
  };
  std::vector<std::unique_ptr<Shard>> shards_;
  std::atomic<bool> stop_{false};
  std::function<void(const std::string&)> log_;
};

}  // namespace engine::netserver

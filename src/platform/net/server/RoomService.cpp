// The room servers of one region address on several threads.
#include "platform/net/server/RoomService.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "platform/net/server/LocalRoomDirectory.h"

namespace engine::netserver {

// Runs one RoomServer per thread as a shard, all sharing one room directory. Start brings the
// servers up on the caller's thread and only then gives each a thread that loops over Service
// until stop_ is set. Counters cross threads through two flags per shard: Report raises
// reportWanted, the thread fills report and raises reportReady. Stop joins the threads before it
// reads or closes the servers, and Start calls it first, so a restart begins with no shards.
int RoomService::DefaultThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

RoomService::~RoomService() { Stop(); }

bool RoomService::Start(const RoomServerSettings& settings, int threads) {
  Stop();
  stop_ = false;
  log_ = settings.log ? settings.log : [](const std::string& line) { std::cout << line << std::endl; };
  auto directory = settings.directory ? settings.directory : std::make_shared<LocalRoomDirectory>();
  threads = std::clamp(threads, 1, 256);
  for (int i = 0; i < threads; ++i) {
    RoomServerSettings own = settings;
    own.directory = directory;
    if (i > 0) own.port = settings.port == 0 ? 0 : static_cast<uint16_t>(settings.port + i);
    auto shard = std::make_unique<Shard>();
    shard->server = std::make_unique<RoomServer>(std::move(own));
    // Started here, in order, so the front is index 0 of the directory.
    if (!shard->server->Start()) {
      shards_.clear();
      return false;
    }
    shards_.push_back(std::move(shard));
  }
  // Threads start only once every server has started, so a failed Start has none to join when it
  // clears the shards.
  for (auto& shard : shards_) {
    Shard* s = shard.get();
    s->thread = std::thread([this, s] {
      while (!stop_) {
        s->server->Service(20);
        if (s->reportWanted.exchange(false)) {
          // The plain struct is written before reportReady is set, so a reader that sees the flag
          // sees complete counters.
          s->report = s->server->Counters();
          s->reportReady = true;
        }
      }
    });
  }
  return true;
}

void RoomService::Stop() {
  stop_ = true;
  for (auto& shard : shards_) {
    if (shard->thread.joinable()) shard->thread.join();
  }
  // One line of counters for the whole service, then each server closes quietly.
  if (!shards_.empty()) {
    ServerCounters total;
    for (auto& shard : shards_) total += shard->server->Counters();
    if (shards_.size() > 1) log_("all threads " + total.Format());
  }
  for (auto& shard : shards_) shard->server->Stop();
  shards_.clear();
}

uint16_t RoomService::Port() const { return shards_.empty() ? 0 : shards_.front()->server->Port(); }

std::string RoomService::Report(int timeoutMs) {
  for (auto& shard : shards_) {
    shard->reportReady = false;
    shard->reportWanted = true;
  }
  ServerCounters total;
  // One deadline covers all shards: with 1000 ms, eight stalled threads cost one second together,
  // and those that miss it are left out of the sum.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (auto& shard : shards_) {
    while (!shard->reportReady && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (shard->reportReady) total += shard->report;
  }
  return total.Format();
}

}  // namespace engine::netserver

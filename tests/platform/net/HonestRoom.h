// A room of two honest players on their own thread: a master with 40 objects streaming at the
// game's 10 Hz and a call every 50 ms, and a guest that measures how late each arrives. Tests of
// the built server check through it that rooms in play keep playing whatever else happens.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NetTestRig.h"

namespace engine::nettest {

inline double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// A client whose region table holds "local" -> the server on this port.
inline NetClientSettings ClientSettings(const std::string& nick, uint16_t port) {
  NetClientSettings settings;
  settings.nickName = nick;
  settings.regions.Add(Region{"local", "127.0.0.1", port});
  settings.log = TestLog(nick);
  return settings;
}

/// It runs on its own thread, as a real pair of players would.
class HonestRoom : public NetListener {
 public:
  static constexpr int kObjects = 40;

  explicit HonestRoom(std::string name = "Honest") : name_(std::move(name)) {}

  void Start(uint16_t port) {
    thread_ = std::thread([this, port] { Run(port); });
  }
  bool WaitReady(int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs && !ready_ && !failed_; waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready_;
  }
  ~HonestRoom() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  /// Runs `task` on the room's thread with the host and the guest.
  void Post(std::function<void(NetClient&, NetClient&)> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }

  struct Window {
    size_t streams = 0;
    size_t calls = 0;
    double p95Ms = 0.0;
    bool hostDropped = false;
    bool guestDropped = false;
    std::vector<std::string> guestCalls;
    size_t guestViews = 0;
  };
  /// How many stream updates and calls arrived since the last `Take`, leaving them counted.
  std::pair<size_t, size_t> Counts() {
    std::lock_guard lock(mutex_);
    return {streams_, calls_};
  }
  /// What arrived since the last call.
  Window Take() {
    std::lock_guard lock(mutex_);
    Window window;
    window.streams = streams_;
    window.calls = calls_;
    std::sort(latencies_.begin(), latencies_.end());
    if (!latencies_.empty()) window.p95Ms = latencies_[latencies_.size() * 95 / 100] * 1000.0;
    window.hostDropped = hostDropped_;
    window.guestDropped = guestDropped_;
    window.guestCalls = guestCalls_;
    window.guestViews = guestViews_;
    streams_ = calls_ = 0;
    latencies_.clear();
    return window;
  }

  // The guest's callbacks (on the room's thread).
  void OnStream(const NetStreamMessage& message) override {
    double sent = 0.0;
    if (message.bytes.size() != sizeof(sent)) return;
    std::memcpy(&sent, message.bytes.data(), sizeof(sent));
    std::lock_guard lock(mutex_);
    ++streams_;
    latencies_.push_back(SteadyNow() - sent);
  }
  void OnRpc(const NetRpcCall& call) override {
    std::lock_guard lock(mutex_);
    guestCalls_.push_back(call.method);
    if (call.method != "Ping" || call.args.empty() || !call.args[0].Get<double>()) return;
    ++calls_;
    latencies_.push_back(SteadyNow() - *call.args[0].Get<double>());
  }
  void OnInstantiate(const NetViewInfo&) override {
    std::lock_guard lock(mutex_);
    ++guestViews_;
  }
  void OnDisconnected(EDisconnectCause) override {
    std::lock_guard lock(mutex_);
    guestDropped_ = true;
  }

 private:
  struct HostWatch : NetListener {
    std::atomic<bool> dropped{false};
    void OnDisconnected(EDisconnectCause) override { dropped = true; }
  };

  void Run(uint16_t port) {
    NetClient host(ClientSettings("Host", port));
    NetClient guest(ClientSettings("Guest", port));
    HostWatch watch;
    host.AddListener(&watch);
    guest.AddListener(this);
    auto pump = [&] {
      host.Service();
      guest.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto until = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 5000 && !done() && !stop_; ++i) pump();
      return done();
    };
    bool ok = host.ConnectToRegion("local") && guest.ConnectToRegion("local") &&
              until([&] { return host.IsConnectedAndReady() && guest.IsConnectedAndReady(); });
    RoomOptions options;
    options.name = name_;
    ok = ok && host.CreateRoom(options) && until([&] { return host.InRoom(); });
    for (int i = 0; ok && i < kObjects; ++i) {
      int view = host.Instantiate("Turret", {}, {});
      host.SetStreamWriter(view, EStreamDelivery::UnreliableSequenced, [](std::vector<uint8_t>& out) {
        double now = SteadyNow();
        out.resize(sizeof(now));
        std::memcpy(out.data(), &now, sizeof(now));
        return true;
      });
    }
    ok = ok && guest.JoinRoom(name_) && until([&] { return guest.InRoom(); });
    if (!ok) {
      failed_ = true;
      return;
    }
    Take();
    ready_ = true;
    double nextPing = 0.0;
    while (!stop_) {
      double now = SteadyNow();
      if (now >= nextPing) {
        host.Rpc(1, "Ping", ERpcTarget::Others, {now});
        nextPing = now + 0.05;
      }
      std::vector<std::function<void(NetClient&, NetClient&)>> tasks;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        hostDropped_ = watch.dropped;
      }
      for (auto& task : tasks) task(host, guest);
      pump();
    }
  }

  std::string name_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::vector<std::function<void(NetClient&, NetClient&)>> tasks_;
  size_t streams_ = 0;
  size_t calls_ = 0;
  std::vector<double> latencies_;
  std::vector<std::string> guestCalls_;
  size_t guestViews_ = 0;
  bool hostDropped_ = false;
  bool guestDropped_ = false;
};

}  // namespace engine::nettest

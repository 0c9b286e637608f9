// A stand-in for the web leaderboard service on 127.0.0.1, for tests that check what the game
// asks for: it records every request target as sent (still percent-encoded) and answers from a
// table of canned replies, matched by the first target fragment it contains. While it lives,
// this run's leaderboard settings point at it and the HTTP client is polled every frame.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "leaderboards/DreamloSettings.h"
#include "platform/engine/World.h"
#include "platform/http/HttpClient.h"

namespace spacetd::test {

class FakeBoardServer {
 public:
  struct Answer {
    std::string fragment;
    int status = 200;
    std::string body;
    /// Sends the head and then a trickle of bytes that never ends.
    bool endless = false;
  };

  FakeBoardServer() {
    // One request per connection, so stopping never waits for an idle kept-alive one.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DreamloSettings settings;
    settings.dreamloURL = "http://127.0.0.1:" + std::to_string(port_) + "/lb/";
    settings.publicCampaignCode = "pubCampaign";
    settings.privateCampaignCode = "privCampaign";
    settings.publicEasyCode = "pubEasy";
    settings.privateEasyCode = "privEasy";
    settings.publicMediumCode = "pubMedium";
    settings.privateMediumCode = "privMedium";
    settings.publicHardCode = "pubHard";
    settings.privateHardCode = "privHard";
    settings.publicRoundsCode = "pubRounds";
    settings.privateRoundsCode = "privRounds";
    settings.publicAuroraCode = "pubAurora";
    settings.privateAuroraCode = "privAurora";
    settings.publicC2Code = "pubC2";
    settings.privateC2Code = "privC2";
    settings.publicBan = "pubBan";
    // Far more than a loopback reply takes on a busy machine; a test of the time-out sets its own.
    settings.timeoutSeconds = 30;
    DreamloSettings::Set(settings);
    pollHook_ = engine::World::AddHook(engine::EPhase::FrameStart, -100, [] { engine::HttpClient::Poll(); });
  }

  ~FakeBoardServer() {
    engine::World::RemoveHook(pollHook_);
    engine::HttpClient::CancelAll();
    stopping_ = true;
    server_.stop();
    thread_.join();
    DreamloSettings::Reset();
  }

  FakeBoardServer(const FakeBoardServer&) = delete;
  FakeBoardServer& operator=(const FakeBoardServer&) = delete;

  /// Replies to targets containing `fragment` (the first matching answer wins; unmatched: 404).
  void Reply(const std::string& fragment, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({fragment, status, body, false});
  }
  void NeverEnd(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({fragment, 200, "", true});
  }

  /// The request targets seen so far, in arrival order.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  /// Targets seen that contain `fragment`.
  std::vector<std::string> RequestsWith(const std::string& fragment) const {
    std::vector<std::string> found;
    for (const std::string& target : Requests())
      if (target.find(fragment) != std::string::npos) found.push_back(target);
    return found;
  }
  /// How many times exactly `target` was asked for.
  size_t CountOf(const std::string& target) const {
    size_t count = 0;
    for (const std::string& seen : Requests()) count += seen == target ? 1 : 0;
    return count;
  }
  int port() const { return port_; }

  /// Runs frames until no request is in flight (false when some still are after `seconds` of real time).
  template <class Frame>
  static bool Settle(Frame frame, double seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    frame();  // components that start now send their requests in their first frame
    while (engine::HttpClient::InFlight() > 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frame();
    return true;
  }

 private:
  void Serve(const httplib::Request& request, httplib::Response& response) {
    Answer answer{"", 404, "no such board", false};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request.target);
      for (const Answer& candidate : answers_) {
        if (request.target.find(candidate.fragment) != std::string::npos) {
          answer = candidate;
          break;
        }
      }
    }
    if (answer.endless) {
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stopping_) return false;
        return sink.write("c100_0_x_y|1|1|0_0\n", 20);
      });
      return;
    }
    response.status = answer.status;
    response.set_content(answer.body, answer.body.rfind("<", 0) == 0 ? "text/html" : "text/plain");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int pollHook_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace spacetd::test

// The room server: sessions, lobbies and rooms over one transport, pumped by its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/server/RoomServerSettings.h"

namespace engine::netserver {

/// What the operator reads: sizes now and the counters since start, summable over servers.
struct ServerCounters {
  size_t rooms = 0;
  size_t peers = 0;
  int users = 0;
  size_t bufferBytes = 0;
  RoomServerStats stats;

  ServerCounters& operator+=(const ServerCounters& other);
  /// One line: rooms, peers, messages, refusals by kind, buffered bytes.
  std::string Format() const;
};

/// Runs on the thread that calls Service(); tests run it beside clients in one loop, the
/// spacetd-server program in its own.
class RoomServer {
 public:
  explicit RoomServer(RoomServerSettings settings = {});
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  /// Binds the port. False (with a log line) if it cannot.
  bool Start();
  /// Closes every connection with a shutdown notice and drops all rooms.
  void Stop();
  /// Handles what arrived, waiting up to `waitMs` for the first packet, then runs the timers.
  void Service(uint32_t waitMs = 0);

  uint16_t Port() const;
  double ServerTime() const;
  const RoomServerStats& Stats() const;
  /// One line of counters: rooms, peers, messages, refusals by kind, buffered bytes.
  std::string Report() const;
  ServerCounters Counters() const;
  size_t RoomCount() const;
  size_t ConnectionCount() const;
  /// Players in rooms, inactive ones included (what maxUsers limits).
  int UserCount() const;
  bool HasRoom(const std::string& gameVersion, const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::netserver

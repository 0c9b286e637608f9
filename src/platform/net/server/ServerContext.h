// What a room needs from the server that holds it: time, sending, limits, counters, log.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetTransport.h"
#include "platform/net/server/RoomServerSettings.h"

namespace engine::netserver {

class ServerContext {
 public:
  virtual ~ServerContext() = default;
  /// Server time in seconds since the server started.
  virtual double Now() const = 0;
  virtual void Send(uint32_t peer, ETransportDelivery delivery, std::span<const uint8_t> packet) = 0;
  virtual void SendToMany(std::span<const uint32_t> peers, ETransportDelivery delivery,
                          std::span<const uint8_t> packet) = 0;
  /// An unreliable stream update for these peers, sent with the others of this service tick in
  /// as few packets as they fit.
  virtual void QueueStream(std::span<const uint32_t> peers, std::vector<uint8_t> packet) = 0;
  virtual const RoomServerSettings& Settings() const = 0;
  virtual RoomServerStats& Stats() = 0;
  virtual void Log(const std::string& line) = 0;
  /// Counts a limit's refusal under `kind` and logs it with the count so far.
  virtual void Refuse(const std::string& kind, const std::string& detail) = 0;
  /// A secret a player shows to rejoin as its actor.
  virtual uint64_t NewRejoinKey() = 0;
};

}  // namespace engine::netserver

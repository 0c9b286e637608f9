// What the room servers behind one region share: where each room lives, the lobby list, and the
// counts the region-wide limits read. Two kinds fill it: LocalRoomDirectory for the threads of one
// spacetd-server process (the default), RedisRoomDirectory for processes on any number of hosts.
// Servers call it for lobby work only (connects, creates, joins, leaves, list pushes), never for
// room traffic.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WireProtocol.h"
#include "platform/net/server/LobbyList.h"

namespace engine::netserver {

class RoomDirectory {
 public:
  struct Address {
    std::string host;
    uint16_t port = 0;
  };
  enum class EAddRoom { Added, NameTaken, ServerFull, PerAddress, PerNetwork, Unreachable };
  /// ServerOf when no live server holds the room, and when the directory cannot be asked.
  static constexpr int kNoServer = -1;
  static constexpr int kUnreachable = -2;

  virtual ~RoomDirectory() = default;

  /// The server clock reading (seconds) at which the region's time began: every server counts
  /// its time from it, so a client sent between servers keeps its time samples.
  virtual double StartClock(double now) = 0;

  /// Registers a server of this process; its id. A process's first server is its front, where
  /// new connections land and the lobby is served.
  virtual int AddServer(Address address) = 0;
  virtual Address AddressOf(int server) const = 0;
  /// Where a new room should go: the server with the fewest rooms, fronts last on a tie.
  virtual int LeastLoaded(int asking) = 0;

  // [SECTION] Rooms
  /// Claims a room name for `server`; `maxRooms` counts this process's rooms, `maxRoomsPerAddress`
  /// the creator's across the region, `maxRoomsPerNetwork` its network's (see NetworkOf).
  virtual EAddRoom AddRoom(const std::string& key, int server, const std::string& creatorHost, int maxRooms,
                           int maxRoomsPerAddress, int maxRoomsPerNetwork) = 0;
  virtual void RemoveRoom(const std::string& key) = 0;
  /// The server holding the room, or kNoServer / kUnreachable.
  virtual int ServerOf(const std::string& key) = 0;

  // [SECTION] Connections, players and lobby requests
  /// False (nothing counted) past any limit; `perAddress` or `perNetwork` says which one refused.
  /// `maxTotal` counts this process's connections, `maxPerAddress` the address's across the region,
  /// `maxPerNetwork` its network's.
  virtual bool AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork,
                             bool& perAddress, bool& perNetwork) = 0;
  virtual void RemoveConnection(const std::string& host) = 0;
  /// One lobby request from `host` against its budget across the region; false when spent.
  virtual bool TakeLobbyRequest(const std::string& host, double perSecond, double burst) = 0;
  /// A server's players in rooms and kept places by address, published after they change.
  virtual void PublishTally(int server, int users, std::map<std::string, int> keptByHost) = 0;
  /// Players in rooms on this process's other servers (what its player limit counts).
  virtual int UsersElsewhere(int server) const = 0;
  /// Places kept for `host` on every other server of the region.
  virtual int KeptElsewhere(int server, const std::string& host) = 0;

  // [SECTION] Lobby
  /// A room's lobby entry changed (an entry with kRoomRemoved takes it off the list).
  virtual void PublishListing(const std::string& version, wire::RoomListEntry entry) = 0;
  /// The entries changed since this server last asked, by game version.
  virtual std::map<std::string, ListChanges> TakeChanges(int server) = 0;
  virtual std::shared_ptr<const RoomListParts> ListParts(const std::string& version, size_t partBytes) = 0;
};

/// The network an address counts in for the per-network limits: "1.2.3.0/24" for an IPv4
/// address, the first 48 bits and "/48" for an IPv6 one (never the same text as an address).
std::string NetworkOf(const std::string& host);

}  // namespace engine::netserver

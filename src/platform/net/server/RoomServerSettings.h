// Limits and tuning of the room server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine::netserver {

class RoomDirectory;

struct RoomServerSettings {
  std::string bindAddress = "0.0.0.0";
  /// 0: any free port (see RoomServer::Port).
  uint16_t port = 5055;

  /// Players in rooms across the server, inactive ones included; a join past it fails with 32757.
  int maxUsers = 500;
  /// Transport connections (lobby and master users too); 0: maxUsers * 2 + 16.
  int maxConnections = 0;
  int maxRooms = 1000;
  /// Places in one room when the room asks for none or for more.
  int maxPlayersPerRoom = 64;
  /// The highest actor number a room hands out before it reuses free ones; 0: the most view ids allow.
  int32_t maxActorNumber = 0;
  uint32_t maxPlayerTtlMs = 10 * 60 * 1000;
  uint32_t maxEmptyRoomTtlMs = 5 * 60 * 1000;

  /// The largest packet a client may send; larger ones are dropped and counted.
  size_t maxClientPacketBytes = 64 * 1024;
  /// The transport's own cap on any packet and on a peer's bytes waiting for delivery.
  size_t maxTransportPacketBytes = 2u << 20;
  size_t maxWaitingBytes = 4u << 20;

  /// Per connection, refilled continuously; a packet beyond the bucket is dropped and counted.
  double messagesPerSecond = 300.0;
  double messageBurst = 600.0;
  double bytesPerSecond = 512.0 * 1024.0;
  double byteBurst = 1024.0 * 1024.0;
  /// Dropped packets (malformed, oversized, over the rate) within the window that close the connection.
  int maxViolations = 200;
  double violationWindowSeconds = 10.0;

  size_t maxRoomProperties = 128;
  size_t maxRoomPropertyBytes = 256 * 1024;
  size_t maxPlayerProperties = 64;
  size_t maxPlayerPropertyBytes = 16 * 1024;
  size_t maxLiveViewsPerRoom = 20000;
  size_t maxCachedEventsPerRoom = 20000;
  /// One player's buffered calls and objects may take this room limit divided by the room's places
  /// plus one; the extra share keeps what players who left for good buffered on objects that stay.
  size_t maxCacheBytesPerRoom = 8u << 20;
  /// Bytes of a room's properties shown in the lobby list.
  size_t maxListedPropertyBytes = 1024;

  // Limits per address (one machine, or one network behind a router), so that no single
  // client can fill the server for everyone.
  /// Rooms alive that connections from one address created.
  int maxRoomsPerAddress = 16;
  /// Places kept for rejoin (inactive players) that came from one address; a leave beyond it is for good.
  int maxKeptPlacesPerAddress = 16;
  int maxConnectionsPerAddress = 64;
  /// The same for a whole network (an IPv4 /24, an IPv6 /48), so that one client holding many
  /// addresses of its network still cannot fill the server.
  int maxRoomsPerNetwork = 64;
  int maxConnectionsPerNetwork = 256;
  /// A room that nobody but its maker ever joined lives at most this long once empty, whatever
  /// time-to-live it asked for: an empty room costs its maker a place of its limits.
  uint32_t maxUnjoinedEmptyRoomTtlMs = 10 * 1000;
  /// Connections from one address whose handshake has not completed, and how long one may take.
  int maxHalfOpenPerAddress = 8;
  double halfOpenSeconds = 3.0;

  /// Stream updates have their own budget: over it they are dropped (the owner sends a newer one
  /// soon), never counted as a violation, so a busy master is slowed, not kicked.
  double streamsPerSecond = 2000.0;
  double streamBurst = 4000.0;
  /// Lobby joins (each sends the whole room list) per connection.
  double lobbyRequestsPerSecond = 2.0;
  double lobbyRequestBurst = 5.0;
  /// Lobby joins from one address across the region, whatever connections and servers they use
  /// (a player sent to another server joins its lobby there too).
  double lobbyRequestsPerAddressPerSecond = 10.0;
  double lobbyRequestsPerAddressBurst = 40.0;
  /// The room list goes out in packets of about this size.
  size_t roomListPartBytes = 16 * 1024;

  /// How often lobby members get the changed rooms.
  double lobbyUpdateSeconds = 0.5;
  /// A connection that has not greeted within this, or sent nothing within idleSeconds, is closed.
  double helloTimeoutSeconds = 5.0;
  double idleSeconds = 30.0;
  /// The transport gives up on a silent peer after this (it then counts as dropped).
  uint32_t peerTimeoutMinMs = 5000;
  uint32_t peerTimeoutMaxMs = 15000;

  /// Work one Service call does before it sends what is ready and goes on; connections are served
  /// in turns of a few packets each, so one connection's burst never holds up the others' traffic.
  double serviceSliceSeconds = 0.002;
  int packetsPerTurn = 8;

  /// Shared with the other servers of the region (rooms, lobby, region-wide limits): the
  /// process's threads, or processes on many hosts through Redis; none: this server is the whole region.
  std::shared_ptr<RoomDirectory> directory;
  /// The host clients are sent to for rooms on this server; empty: the host they already use.
  std::string advertisedHost;

  /// Monotonic seconds; default: the steady clock. Server time counts from Start().
  std::function<double()> clock;
  /// One line per call; default: standard output.
  std::function<void(const std::string&)> log;
};

struct RoomServerStats {
  uint64_t packetsIn = 0;
  /// Malformed, unknown or out-of-order packets.
  uint64_t malformed = 0;
  uint64_t oversized = 0;
  uint64_t rateLimited = 0;
  /// Well-formed requests the rules refused (not the owner, not the master, a limit reached).
  uint64_t refused = 0;
  /// Unreliable stream packets older than one already passed on.
  uint64_t staleStreams = 0;
  uint64_t kicked = 0;
  /// Stream updates over their budget, dropped without a violation.
  uint64_t streamsThrottled = 0;
  /// Refusals by the limit or rule that refused.
  std::map<std::string, uint64_t> refusedBy;
};

}  // namespace engine::netserver

// What the room servers behind one region address share: where each room lives, the lobby
// list, and the counts the lobby-wide limits read. Every server thread takes its lock briefly,
// only for lobby work (creates, joins, leaves, list pushes), never for room traffic.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/WireProtocol.h"

namespace engine::netserver {

class RoomDirectory {
 public:
  struct Address {
    std::string host;
    uint16_t port = 0;
  };
  enum class EAddRoom { Added, NameTaken, ServerFull, PerAddress, PerNetwork };

  /// The first caller's clock reading becomes the start of every server's time.
  double StartClock(double now);

  /// Registers a server; its index. Index 0 is the region's front, where new connections land.
  int AddServer(Address address);
  Address AddressOf(int server) const;
  int ServerCount() const;
  /// Where a new room should go: the server with the fewest rooms, the front last on a tie
  /// (it also carries the lobby).
  int LeastLoaded() const;

  // [SECTION] Rooms
  EAddRoom AddRoom(const std::string& key, int server, const std::string& creatorHost, int maxRooms,
                   int maxRoomsPerAddress, int maxRoomsPerNetwork);
  void RemoveRoom(const std::string& key);
  /// The server holding the room, -1 if none does.
  int ServerOf(const std::string& key) const;

  // [SECTION] Connections and players
  /// False (nothing counted) past any limit; `perAddress` or `perNetwork` says which one refused.
  bool AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork, bool& perAddress,
                     bool& perNetwork);
  void RemoveConnection(const std::string& host);
  /// A server's players in rooms and kept places by address, published after they change.
  void PublishTally(int server, int users, std::map<std::string, int> keptByHost);
  int UsersElsewhere(int server) const;
  int KeptElsewhere(int server, const std::string& host) const;

  // [SECTION] Lobby
  /// A room's lobby entry changed (an entry with kRoomRemoved takes it off the list).
  void PublishListing(const std::string& version, wire::RoomListEntry entry);
  /// The entries changed since this server last asked, by game version.
  std::map<std::string, std::vector<wire::RoomListEntry>> TakeChanges(int server);
  /// The version's whole list as encoded parts: the first replaces a client's list, the others
  /// add to it. Rebuilt only after a change.
  std::shared_ptr<const std::vector<std::vector<uint8_t>>> ListParts(const std::string& version, size_t partBytes);

 private:
  struct Server {
    Address address;
    int rooms = 0;
    int users = 0;
    std::map<std::string, int> keptByHost;
    uint64_t changeCursor = 0;
  };
  struct Room {
    int server = 0;
    std::string creatorHost;
  };
  struct Change {
    uint64_t serial = 0;
    std::string version;
    wire::RoomListEntry entry;
  };

  mutable std::mutex mutex_;
  bool started_ = false;
  double startClock_ = 0.0;
  std::vector<Server> servers_;
  std::map<std::string, Room> rooms_;
  std::map<std::string, int> roomsByHost_;
  int connections_ = 0;
  std::map<std::string, int> connectionsByHost_;
  /// Listed rooms by version, then name.
  std::map<std::string, std::map<std::string, wire::RoomListEntry>> listed_;
  std::map<std::string, std::shared_ptr<const std::vector<std::vector<uint8_t>>>> partsCache_;
  std::vector<Change> changes_;
  uint64_t nextChange_ = 1;
};

/// The network an address counts in for the per-network limits: "1.2.3.0/24" for an IPv4
/// address, the first 48 bits and "/48" for an IPv6 one (never the same text as an address).
std::string NetworkOf(const std::string& host);

/// The lobby list in parts of about `partBytes`, so no packet grows too big to send.
std::vector<std::vector<uint8_t>> EncodeRoomListParts(std::vector<wire::RoomListEntry> entries, bool full,
                                                      size_t partBytes);

}  // namespace engine::netserver

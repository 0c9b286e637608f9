// The room directory of one spacetd-server process: its threads share it, each taking the lock
// briefly, so one region address can spread its rooms over the machine's cores.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/server/RoomDirectory.h"
#include "platform/net/server/TokenBucket.h"

namespace engine::netserver {

class LocalRoomDirectory final : public RoomDirectory {
 public:
  /// What this process holds, for a directory that publishes it elsewhere.
  struct Holdings {
    std::vector<Address> servers;
    /// Room key -> server index and creator address.
    std::map<std::string, std::pair<int, std::string>> rooms;
    std::map<std::string, int> connectionsByHost;
    /// Players and kept places over all servers.
    int users = 0;
    std::map<std::string, int> keptByHost;
  };
  Holdings Snapshot() const;

  double StartClock(double now) override;
  /// Ids are indices: 0 is the front.
  int AddServer(Address address) override;
  Address AddressOf(int server) const override;
  int LeastLoaded(int asking) override;

  EAddRoom AddRoom(const std::string& key, int server, const std::string& creatorHost, int maxRooms,
                   int maxRoomsPerAddress, int maxRoomsPerNetwork) override;
  void RemoveRoom(const std::string& key) override;
  int ServerOf(const std::string& key) override;

  bool AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork, bool& perAddress,
                     bool& perNetwork) override;
  void RemoveConnection(const std::string& host) override;
  bool TakeLobbyRequest(const std::string& host, double perSecond, double burst) override;
  void PublishTally(int server, int users, std::map<std::string, int> keptByHost) override;
  int UsersElsewhere(int server) const override;
  int KeptElsewhere(int server, const std::string& host) override;

  void PublishListing(const std::string& version, wire::RoomListEntry entry) override;
  std::map<std::string, ListChanges> TakeChanges(int server) override;
  std::shared_ptr<const RoomListParts> ListParts(const std::string& version, size_t partBytes) override;

 private:
  struct Server {
    Address address;
    int rooms = 0;
    int users = 0;
    std::map<std::string, int> keptByHost;
  };
  struct Room {
    int server = 0;
    std::string creatorHost;
  };
  struct LobbyBudget {
    TokenBucket bucket;
    double lastUse = 0.0;
  };

  bool ValidServer(int server) const { return server >= 0 && server < static_cast<int>(servers_.size()); }

  mutable std::mutex mutex_;
  bool started_ = false;
  double startClock_ = 0.0;
  std::vector<Server> servers_;
  std::map<std::string, Room> rooms_;
  std::map<std::string, int> roomsByHost_;
  int connections_ = 0;
  std::map<std::string, int> connectionsByHost_;
  std::map<std::string, LobbyBudget> lobbyBudgets_;
  LobbyList lobby_;
};

}  // namespace engine::netserver

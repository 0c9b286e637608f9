// The room directory of a region whose rooms live in spacetd-server processes on any number of
// hosts: which process and thread holds each room, the lobby list, room names, per-address counts
// and each process's heartbeat, all in one Redis. Each process keeps what it holds itself too, so
// its running rooms never wait on Redis, and it publishes that again whenever Redis comes back or
// its beat lapsed. While Redis cannot be reached, rooms in play go on, the lobby shows the list as
// last read, and new rooms are refused with a reason.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/server/LocalRoomDirectory.h"
#include "platform/net/server/RoomDirectory.h"
#include "platform/netredis/RedisLink.h"

namespace engine::netserver {

class RedisRoomDirectory final : public RoomDirectory {
 public:
  struct Options {
    std::string host;
    uint16_t port = 6379;
    /// Empty: Redis asks for none. Never logged.
    std::string password;
    double heartbeatSeconds = 0.25;
    /// A process whose beats stop for this many heartbeats is out of the region.
    int beatsToLapse = 4;
    /// The longest a call waits for Redis before the directory counts it as out of reach.
    double timeoutSeconds = 0.5;
    std::function<void(const std::string&)> log;
  };

  /// "redis://HOST[:PORT]" (PORT 6379 when left out). False with the reason; an address that
  /// holds a password is refused, so the password never shows in a command line or a log.
  static bool ParseAddress(const std::string& url, std::string& host, uint16_t& port, std::string& error);
  /// The password on the file's first line. False with the reason; `warning` says when other
  /// users can read the file.
  static bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error,
                               std::string& warning);

  explicit RedisRoomDirectory(Options options);
  ~RedisRoomDirectory() override;
  RedisRoomDirectory(const RedisRoomDirectory&) = delete;
  RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

  /// Joins the region: a process number, the region's clock, the heartbeat. False (with a log
  /// line) when Redis cannot be reached or refuses the password.
  bool Open();
  /// Takes this process's rooms and counts out of the region (a clean exit) and stops beating.
  void Close();
  bool Reachable() const { return up_; }
  int64_t Process() const { return process_; }

  double StartClock(double now) override;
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
  struct Listing {
    std::string key;
    std::string entry;
    bool removed = false;
  };
  struct Lease {
    std::unique_ptr<RedisLink> link;
    uint64_t generation = 0;
  };

  void Log(const std::string& line) const;
  std::string Where() const;
  int ServerId(int localIndex) const { return static_cast<int>(process_ * 256 + localIndex); }
  int LocalIndex(int server) const;
  std::string Pid() const { return std::to_string(process_); }
  /// Keeps a server's address as Redis has it; false if it does not read as one.
  bool Remember(int server, const std::string& address);

  // [SECTION] Calls
  /// Runs a script on `link` (by its SHA1, by its text when Redis has not seen it).
  bool Run(RedisLink& link, const std::string& script, const std::vector<std::string>& args,
           RedisLink::Reply& reply);
  /// A script from a server thread, on a pooled link: false, at once, while Redis is out of reach.
  std::vector<std::string> Evalsha(const std::string& script, const std::vector<std::string>& args) const;
  /// The same script for each argument list, in one round trip.
  bool RunMany(RedisLink& link, const std::string& script, const std::vector<std::vector<std::string>>& argsList);
  bool Ask(const std::string& script, const std::vector<std::string>& args, RedisLink::Reply& reply);
  bool Lent(Lease& lease);
  void GiveBack(Lease lease);
  /// Redis is out of reach (or this process's beat lapsed): fall back until the worker is back.
  void Lost(const std::string& why);
  /// Whether Redis is used for this change; when not, what changed here is published on return.
  bool UpOrNoteChange();

  // [SECTION] The worker: heartbeat, lobby changes, publishing, recovery
  void Work();
  void Beat();
  void Recover();
  bool Republish();
  bool ReadWholeList();
  void ReadChanges();
  void Flush();
  void ApplyChange(const std::string& key, const std::string& bytes, bool removed);

  Options options_;
  int64_t process_ = 0;
  double epoch_ = 0.0;
  std::map<const std::string*, std::string> scriptShas_;
  /// This process's servers, rooms, connections and tallies, whatever Redis does.
  LocalRoomDirectory local_;
  /// The region's lobby list as last read from Redis.
  LobbyList lobby_;
  std::atomic<bool> up_{false};

  mutable std::mutex mutex_;
  bool clockStarted_ = false;
  double startClock_ = 0.0;
  /// Changes made while Redis was out of reach; the worker publishes until none came in between.
  uint64_t offlineChanges_ = 0;
  /// The lobby entries of this process's listed rooms, by room key.
  std::map<std::string, std::string> listings_;
  std::vector<Listing> pending_;
  /// Players or kept places changed since they were last written.
  bool tallyChanged_ = false;
  /// The region's servers' addresses as last heard.
  std::map<int, Address> addresses_;
  std::vector<std::unique_ptr<RedisLink>> pool_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::condition_variable wake_;
  std::thread worker_;

  // The worker's own.
  RedisLink link_;
  std::string lastChange_ = "0-0";
  bool loggedUnreachable_ = false;
};

}  // namespace engine::netserver

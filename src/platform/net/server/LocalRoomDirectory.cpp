// The room directory of one spacetd-server process.
#include "platform/net/server/LocalRoomDirectory.h"

#include <chrono>

namespace engine::netserver {

// Holds the process-wide tables of servers, rooms, connections and request budgets behind one
// mutex, so a limit check and the count it allows are a single step for all server threads.
// Servers register first and use the returned index as their id from then on. Additions raise a
// count for both the address and its network, and the matching removals lower them, so each
// successful add needs one removal. Lobby listings pass straight to lobby_, which has its own
// lock.
LocalRoomDirectory::Holdings LocalRoomDirectory::Snapshot() const {
  std::lock_guard lock(mutex_);
  Holdings holdings;
  for (const Server& server : servers_) {
    holdings.servers.push_back(server.address);
    holdings.users += server.users;
    for (const auto& [host, kept] : server.keptByHost) holdings.keptByHost[host] += kept;
  }
  for (const auto& [key, room] : rooms_) holdings.rooms[key] = {room.server, room.creatorHost};
  // Only addresses: the network counts (keys with a "/") stay this process's own.
  for (const auto& [key, count] : connectionsByHost_)
    if (key.find('/') == std::string::npos) holdings.connectionsByHost[key] = count;
  return holdings;
}

double LocalRoomDirectory::StartClock(double now) {
  std::lock_guard lock(mutex_);
  // The first server to start sets the time origin; later callers get that value and their own
  // reading is ignored.
  if (!started_) {
    started_ = true;
    startClock_ = now;
  }
  return startClock_;
}

int LocalRoomDirectory::AddServer(Address address) {
  std::lock_guard lock(mutex_);
  Server server;
  server.address = std::move(address);
  servers_.push_back(std::move(server));
  // The id is the position in servers_, which never shrinks, so ids stay valid. It also serves as
  // the lobby reader id that TakeChanges passes on.
  int id = static_cast<int>(servers_.size()) - 1;
  lobby_.AddReader(id);
  return id;
}

RoomDirectory::Address LocalRoomDirectory::AddressOf(int server) const {
  std::lock_guard lock(mutex_);
  return ValidServer(server) ? servers_[server].address : Address{};
}

// Scans from the last server down, and a tie replaces the choice only while that is still the
// front. Room counts 1, 2, 1 give server 2; counts 0, 1, 1 give the front, which wins only with
// strictly the fewest. With no servers the result is 0.
int LocalRoomDirectory::LeastLoaded(int) {
  std::lock_guard lock(mutex_);
  int best = 0;
  for (int i = static_cast<int>(servers_.size()) - 1; i >= 0; --i) {
    if (servers_[i].rooms < servers_[best].rooms || (servers_[i].rooms == servers_[best].rooms && best == 0)) best = i;
  }
  return best;
}

namespace {

// Counts by address and by network share one map: a network's key has a "/", an address's none.
int CountOf(const std::map<std::string, int>& counts, const std::string& key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

// Erasing at zero keeps the map to keys in use; an unknown key is ignored.
void Release(std::map<std::string, int>& counts, const std::string& key) {
  auto it = counts.find(key);
  if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

RoomDirectory::EAddRoom LocalRoomDirectory::AddRoom(const std::string& key, int server, const std::string& creatorHost,
                                                    int maxRooms, int maxRoomsPerAddress, int maxRoomsPerNetwork) {
  std::lock_guard lock(mutex_);
  // Every check comes before the first count, so a refusal leaves nothing to undo. The order also
  // picks the reason reported when several limits are reached.
  if (rooms_.count(key)) return EAddRoom::NameTaken;
  if (static_cast<int>(rooms_.size()) >= maxRooms) return EAddRoom::ServerFull;
  if (CountOf(roomsByHost_, creatorHost) >= maxRoomsPerAddress) return EAddRoom::PerAddress;
  if (CountOf(roomsByHost_, NetworkOf(creatorHost)) >= maxRoomsPerNetwork) return EAddRoom::PerNetwork;
  ++roomsByHost_[creatorHost];
  ++roomsByHost_[NetworkOf(creatorHost)];
  rooms_.emplace(key, Room{server, creatorHost});
  if (ValidServer(server)) ++servers_[server].rooms;
  return EAddRoom::Added;
}

void LocalRoomDirectory::RemoveRoom(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(key);
  // Removing an unknown or already removed room must not lower the counts a second time.
  if (it == rooms_.end()) return;
  Release(roomsByHost_, it->second.creatorHost);
  Release(roomsByHost_, NetworkOf(it->second.creatorHost));
  if (ValidServer(it->second.server)) --servers_[it->second.server].rooms;
  // Erased last, since the lines above still read the room's creator and server through the
  // iterator.
  rooms_.erase(it);
}

int LocalRoomDirectory::ServerOf(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(key);
  return it == rooms_.end() ? kNoServer : it->second.server;
}

bool LocalRoomDirectory::AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork,
                                       bool& perAddress, bool& perNetwork) {
  std::lock_guard lock(mutex_);
  perAddress = CountOf(connectionsByHost_, host) >= maxPerAddress;
  // At most one flag is set, the address taking precedence. If both are false on a refusal, the
  // process total was the limit.
  perNetwork = !perAddress && CountOf(connectionsByHost_, NetworkOf(host)) >= maxPerNetwork;
  if (connections_ >= maxTotal || perAddress || perNetwork) return false;
  ++connectionsByHost_[host];
  ++connectionsByHost_[NetworkOf(host)];
  ++connections_;
  return true;
}

void LocalRoomDirectory::RemoveConnection(const std::string& host) {
  std::lock_guard lock(mutex_);
  // Without this, a host that was never counted would still lower connections_ and let the total
  // limit drift.
  if (!connectionsByHost_.count(host)) return;
  --connections_;
  Release(connectionsByHost_, host);
  Release(connectionsByHost_, NetworkOf(host));
}

bool LocalRoomDirectory::TakeLobbyRequest(const std::string& host, double perSecond, double burst) {
  using namespace std::chrono;
  double now = duration<double>(steady_clock::now().time_since_epoch()).count();
  std::lock_guard lock(mutex_);
  // An address whose budget has refilled is as good as a new one: forget it, so the map holds
  // only the addresses asking now.
  if (lobbyBudgets_.size() > 1024) {
    for (auto it = lobbyBudgets_.begin(); it != lobbyBudgets_.end();) {
      // At 2 per second and a burst of 10, an address is forgotten after more than 5 idle seconds.
      // Smaller maps skip the scan.
      it = now - it->second.lastUse > burst / perSecond ? lobbyBudgets_.erase(it) : std::next(it);
    }
  }
  auto [it, added] = lobbyBudgets_.try_emplace(host);
  // The rate and burst are set when the entry is created; later calls with other values do not
  // change an existing bucket.
  if (added) it->second.bucket = TokenBucket(perSecond, burst, now);
  // Updated even if the request is then refused, so an address that keeps asking cannot have its
  // spent budget forgotten.
  it->second.lastUse = now;
  return it->second.bucket.Take(1.0, now);
}

void LocalRoomDirectory::PublishTally(int server, int users, std::map<std::string, int> keptByHost) {
  std::lock_guard lock(mutex_);
  if (!ValidServer(server)) return;
  // Each tally replaces the server's previous one, so callers publish totals, not differences.
  servers_[server].users = users;
  servers_[server].keptByHost = std::move(keptByHost);
}

int LocalRoomDirectory::UsersElsewhere(int server) const {
  std::lock_guard lock(mutex_);
  int users = 0;
  // The asking server is left out because it adds its own live count, which may be newer than its
  // last tally.
  for (int i = 0; i < static_cast<int>(servers_.size()); ++i) users += i == server ? 0 : servers_[i].users;
  return users;
}

int LocalRoomDirectory::KeptElsewhere(int server, const std::string& host) {
  std::lock_guard lock(mutex_);
  int kept = 0;
  for (int i = 0; i < static_cast<int>(servers_.size()); ++i) {
    if (i == server) continue;
    auto it = servers_[i].keptByHost.find(host);
    if (it != servers_[i].keptByHost.end()) kept += it->second;
  }
  return kept;
}

void LocalRoomDirectory::PublishListing(const std::string& version, wire::RoomListEntry entry) {
  // mutex_ is not taken here, so a slow list encoding does not hold up room and connection calls.
  lobby_.Publish(version, std::move(entry));
}

std::map<std::string, ListChanges> LocalRoomDirectory::TakeChanges(int server) { return lobby_.TakeChanges(server); }

std::shared_ptr<const RoomListParts> LocalRoomDirectory::ListParts(const std::string& version, size_t partBytes) {
  return lobby_.Parts(version, partBytes);
}

}  // namespace engine::netserver

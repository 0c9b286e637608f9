// What the room servers behind one region address share.
#include "platform/net/server/RoomDirectory.h"

#include <algorithm>
#include <limits>

namespace engine::netserver {

double RoomDirectory::StartClock(double now) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    startClock_ = now;
  }
  return startClock_;
}

int RoomDirectory::AddServer(Address address) {
  std::lock_guard lock(mutex_);
  Server server;
  server.address = std::move(address);
  server.changeCursor = nextChange_;
  servers_.push_back(std::move(server));
  return static_cast<int>(servers_.size()) - 1;
}

RoomDirectory::Address RoomDirectory::AddressOf(int server) const {
  std::lock_guard lock(mutex_);
  return server >= 0 && server < static_cast<int>(servers_.size()) ? servers_[server].address : Address{};
}

int RoomDirectory::ServerCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(servers_.size());
}

int RoomDirectory::LeastLoaded() const {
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

void Release(std::map<std::string, int>& counts, const std::string& key) {
  auto it = counts.find(key);
  if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

std::string NetworkOf(const std::string& host) {
  if (host.find(':') == std::string::npos) {
    size_t last = host.rfind('.');
    return (last == std::string::npos ? host : host.substr(0, last)) + ".0/24";
  }
  // IPv6: the first three groups; those that "::" leaves out are zeros.
  const std::string head = host.substr(0, host.find("::"));
  std::string network;
  size_t at = 0;
  for (int group = 0; group < 3; ++group) {
    std::string text = "0";
    if (at < head.size()) {
      size_t end = std::min(head.find(':', at), head.size());
      text = head.substr(at, end - at);
      at = end + 1;
    }
    network += text + ":";
  }
  return network + ":/48";
}

RoomDirectory::EAddRoom RoomDirectory::AddRoom(const std::string& key, int server, const std::string& creatorHost,
                                               int maxRooms, int maxRoomsPerAddress, int maxRoomsPerNetwork) {
  std::lock_guard lock(mutex_);
  if (rooms_.count(key)) return EAddRoom::NameTaken;
  if (static_cast<int>(rooms_.size()) >= maxRooms) return EAddRoom::ServerFull;
  if (CountOf(roomsByHost_, creatorHost) >= maxRoomsPerAddress) return EAddRoom::PerAddress;
  if (CountOf(roomsByHost_, NetworkOf(creatorHost)) >= maxRoomsPerNetwork) return EAddRoom::PerNetwork;
  ++roomsByHost_[creatorHost];
  ++roomsByHost_[NetworkOf(creatorHost)];
  rooms_.emplace(key, Room{server, creatorHost});
  if (server >= 0 && server < static_cast<int>(servers_.size())) ++servers_[server].rooms;
  return EAddRoom::Added;
}

void RoomDirectory::RemoveRoom(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(key);
  if (it == rooms_.end()) return;
  Release(roomsByHost_, it->second.creatorHost);
  Release(roomsByHost_, NetworkOf(it->second.creatorHost));
  if (it->second.server >= 0 && it->second.server < static_cast<int>(servers_.size())) {
    --servers_[it->second.server].rooms;
  }
  rooms_.erase(it);
}

int RoomDirectory::ServerOf(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(key);
  return it == rooms_.end() ? -1 : it->second.server;
}

bool RoomDirectory::AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork,
                                  bool& perAddress, bool& perNetwork) {
  std::lock_guard lock(mutex_);
  perAddress = CountOf(connectionsByHost_, host) >= maxPerAddress;
  perNetwork = !perAddress && CountOf(connectionsByHost_, NetworkOf(host)) >= maxPerNetwork;
  if (connections_ >= maxTotal || perAddress || perNetwork) return false;
  ++connectionsByHost_[host];
  ++connectionsByHost_[NetworkOf(host)];
  ++connections_;
  return true;
}

void RoomDirectory::RemoveConnection(const std::string& host) {
  std::lock_guard lock(mutex_);
  if (!connectionsByHost_.count(host)) return;
  --connections_;
  Release(connectionsByHost_, host);
  Release(connectionsByHost_, NetworkOf(host));
}

void RoomDirectory::PublishTally(int server, int users, std::map<std::string, int> keptByHost) {
  std::lock_guard lock(mutex_);
  if (server < 0 || server >= static_cast<int>(servers_.size())) return;
  servers_[server].users = users;
  servers_[server].keptByHost = std::move(keptByHost);
}

int RoomDirectory::UsersElsewhere(int server) const {
  std::lock_guard lock(mutex_);
  int users = 0;
  for (int i = 0; i < static_cast<int>(servers_.size()); ++i) users += i == server ? 0 : servers_[i].users;
  return users;
}

int RoomDirectory::KeptElsewhere(int server, const std::string& host) const {
  std::lock_guard lock(mutex_);
  int kept = 0;
  for (int i = 0; i < static_cast<int>(servers_.size()); ++i) {
    if (i == server) continue;
    auto it = servers_[i].keptByHost.find(host);
    if (it != servers_[i].keptByHost.end()) kept += it->second;
  }
  return kept;
}

void RoomDirectory::PublishListing(const std::string& version, wire::RoomListEntry entry) {
  std::lock_guard lock(mutex_);
  auto& listed = listed_[version];
  if (entry.flags & wire::kRoomRemoved) {
    listed.erase(entry.name);
  } else {
    listed[entry.name] = entry;
  }
  partsCache_.erase(version);
  changes_.push_back(Change{nextChange_++, version, std::move(entry)});
}

std::map<std::string, std::vector<wire::RoomListEntry>> RoomDirectory::TakeChanges(int server) {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::vector<wire::RoomListEntry>> out;
  if (server < 0 || server >= static_cast<int>(servers_.size())) return out;
  uint64_t& cursor = servers_[server].changeCursor;
  for (const Change& change : changes_) {
    if (change.serial >= cursor) out[change.version].push_back(change.entry);
  }
  cursor = nextChange_;
  // What every server has read is dropped.
  uint64_t oldest = std::numeric_limits<uint64_t>::max();
  for (const Server& s : servers_) oldest = std::min(oldest, s.changeCursor);
  changes_.erase(std::remove_if(changes_.begin(), changes_.end(),
                                [&](const Change& change) { return change.serial < oldest; }),
                 changes_.end());
  return out;
}

std::shared_ptr<const std::vector<std::vector<uint8_t>>> RoomDirectory::ListParts(const std::string& version,
                                                                                  size_t partBytes) {
  std::lock_guard lock(mutex_);
  auto cached = partsCache_.find(version);
  if (cached != partsCache_.end()) return cached->second;
  std::vector<wire::RoomListEntry> entries;
  auto listed = listed_.find(version);
  if (listed != listed_.end()) {
    for (const auto& [name, entry] : listed->second) {
      if (entries.size() >= wire::kMaxRoomsPerList) break;
      entries.push_back(entry);
    }
  }
  auto parts = std::make_shared<const std::vector<std::vector<uint8_t>>>(
      EncodeRoomListParts(std::move(entries), true, partBytes));
  partsCache_[version] = parts;
  return parts;
}

std::vector<std::vector<uint8_t>> EncodeRoomListParts(std::vector<wire::RoomListEntry> entries, bool full,
                                                      size_t partBytes) {
  std::vector<std::vector<uint8_t>> parts;
  wire::RoomListMsg list;
  list.full = full ? 1 : 0;
  size_t bytes = 0;
  for (wire::RoomListEntry& entry : entries) {
    size_t entryBytes = entry.name.size() + 16;
    for (const auto& [k, v] : entry.props) entryBytes += k.size() + v.size() + 2;
    if (!list.rooms.empty() && bytes + entryBytes > partBytes) {
      parts.push_back(wire::Encode(list));
      list.full = 0;
      list.rooms.clear();
      bytes = 0;
    }
    list.rooms.push_back(std::move(entry));
    bytes += entryBytes;
  }
  // A full list always goes out, even empty: it clears the client's.
  if (!list.rooms.empty() || (full && parts.empty())) parts.push_back(wire::Encode(list));
  return parts;
}

}  // namespace engine::netserver

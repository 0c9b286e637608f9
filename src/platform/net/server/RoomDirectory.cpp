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

RoomDirectory::EAddRoom RoomDirectory::AddRoom(const std::string& key, int server, const std::string& creatorHost,
                                               int maxRooms, int maxRoomsPerAddress) {
  std::lock_guard lock(mutex_);
  if (rooms_.count(key)) return EAddRoom::NameTaken;
  if (static_cast<int>(rooms_.size()) >= maxRooms) return EAddRoom::ServerFull;
  int& fromHost = roomsByHost_[creatorHost];
  if (fromHost >= maxRoomsPerAddress) return EAddRoom::PerAddress;
  ++fromHost;
  rooms_.emplace(key, Room{server, creatorHost});
  if (server >= 0 && server < static_cast<int>(servers_.size())) ++servers_[server].rooms;
  return EAddRoom::Added;
}

void RoomDirectory::RemoveRoom(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(key);
  if (it == rooms_.end()) return;
  auto host = roomsByHost_.find(it->second.creatorHost);
  if (host != roomsByHost_.end() && --host->second <= 0) roomsByHost_.erase(host);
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

bool RoomDirectory::AddConnection(const std::string& host, int maxTotal, int maxPerAddress, bool& perAddress) {
  std::lock_guard lock(mutex_);
  perAddress = false;
  if (connections_ >= maxTotal) return false;
  int& fromHost = connectionsByHost_[host];
  if (fromHost >= maxPerAddress) {
    perAddress = true;
    if (fromHost == 0) connectionsByHost_.erase(host);
    return false;
  }
  ++fromHost;
  ++connections_;
  return true;
}

void RoomDirectory::RemoveConnection(const std::string& host) {
  std::lock_guard lock(mutex_);
  auto it = connectionsByHost_.find(host);
  if (it == connectionsByHost_.end()) return;
  --connections_;
  if (--it->second <= 0) connectionsByHost_.erase(it);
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

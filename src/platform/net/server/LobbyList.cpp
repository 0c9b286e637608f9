// The lobby's room list as every server of a region shows it.
#include "platform/net/server/LobbyList.h"

#include <algorithm>
#include <limits>

namespace engine::netserver {

// Keeps the current rooms of each version beside a log of numbered changes, so several readers can
// catch up at their own pace. Publish updates both, TakeChanges hands a reader what lies at or
// past its cursor and trims what all have read, and Parts serves newcomers from a cache that
// Publish and Reset invalidate. A reader must be added before it asks, or it gets nothing; it
// starts at the next change, not at old ones.
void LobbyList::AddReader(int reader) {
  std::lock_guard lock(mutex_);
  cursors_[reader] = nextChange_;
}

void LobbyList::Publish(const std::string& version, wire::RoomListEntry entry) {
  std::lock_guard lock(mutex_);
  auto& listed = listed_[version];
  if (entry.flags & wire::kRoomRemoved) {
    listed.erase(entry.name);
  } else {
    // Copied, not moved: the change log below still needs the entry.
    listed[entry.name] = entry;
  }
  partsCache_.erase(version);
  changes_.push_back(Change{nextChange_++, version, std::move(entry)});
}

void LobbyList::Reset(Listed listed) {
  std::lock_guard lock(mutex_);
  // Versions that only the old list held are noted too, so their readers get an empty whole list
  // that clears the stale rooms.
  for (const auto& [version, rooms] : listed_) resetVersions_.insert(version);
  for (const auto& [version, rooms] : listed) resetVersions_.insert(version);
  listed_ = std::move(listed);
  partsCache_.clear();
  changes_.clear();
  resetSerial_ = nextChange_;
}

// Takes no lock itself, so callers must hold mutex_. Past the cap, the rooms latest in name order
// are left out.
std::vector<wire::RoomListEntry> LobbyList::Entries(const std::string& version) const {
  std::vector<wire::RoomListEntry> entries;
  auto listed = listed_.find(version);
  if (listed == listed_.end()) return entries;
  for (const auto& [name, entry] : listed->second) {
    if (entries.size() >= wire::kMaxRoomsPerList) break;
    entries.push_back(entry);
  }
  return entries;
}

std::map<std::string, ListChanges> LobbyList::TakeChanges(int reader) {
  std::lock_guard lock(mutex_);
  std::map<std::string, ListChanges> out;
  auto cursor = cursors_.find(reader);
  if (cursor == cursors_.end()) return out;
  if (cursor->second < resetSerial_) {
    // The whole lists already hold every change made since the reset.
    for (const std::string& version : resetVersions_) out[version] = ListChanges{true, Entries(version)};
  }
  for (const Change& change : changes_) {
    if (change.serial < cursor->second) continue;
    ListChanges& changes = out[change.version];
    // A whole list was read from listed_ just now, so adding its changes again would only repeat
    // them.
    if (!changes.whole) changes.entries.push_back(change.entry);
  }
  cursor->second = nextChange_;
  // What every reader has read is dropped.
  uint64_t oldest = std::numeric_limits<uint64_t>::max();
  // The slowest reader decides: with cursors at 5 and 9, changes from 5 on stay. A reader that
  // stops asking therefore keeps the log growing.
  for (const auto& [id, serial] : cursors_) oldest = std::min(oldest, serial);
  changes_.erase(std::remove_if(changes_.begin(), changes_.end(),
                                [&](const Change& change) { return change.serial < oldest; }),
                 changes_.end());
  if (oldest >= resetSerial_) resetVersions_.clear();
  return out;
}

std::shared_ptr<const RoomListParts> LobbyList::Parts(const std::string& version, size_t partBytes) {
  std::lock_guard lock(mutex_);
  auto cached = partsCache_.find(version);
  if (cached != partsCache_.end()) return cached->second;
  auto parts = std::make_shared<const RoomListParts>(EncodeRoomListParts(Entries(version), true, partBytes));
  partsCache_[version] = parts;
  // Shared ownership lets a caller go on sending these parts after a later change drops them from
  // the cache.
  return parts;
}

RoomListParts EncodeRoomListParts(std::vector<wire::RoomListEntry> entries, bool full, size_t partBytes) {
  RoomListParts parts;
  wire::RoomListMsg list;
  list.full = full ? 1 : 0;
  size_t bytes = 0;
  for (wire::RoomListEntry& entry : entries) {
    size_t entryBytes = entry.name.size() + 16;
    for (const auto& [k, v] : entry.props) entryBytes += k.size() + v.size() + 2;
    // Sizes are estimates. With partBytes 100 and entries of 40, two fit and the third starts a
    // new part. An entry larger than partBytes still goes out, alone in its part.
    if (!list.rooms.empty() && bytes + entryBytes > partBytes) {
      parts.push_back(wire::Encode(list));
      // Only the first part may replace the client's list; a second full one would wipe the first.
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

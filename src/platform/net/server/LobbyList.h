// The lobby's room list as every server of a region shows it: the listed rooms by game version,
// the changes each server has yet to pass on to its lobby members, and the whole list in parts,
// encoded once per change. Both kinds of room directory keep one; it takes its own lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/WireProtocol.h"

namespace engine::netserver {

/// What a server passes on to its lobby members of one game version.
struct ListChanges {
  /// The entries are the whole list, to replace what the members hold (after the list was reset).
  bool whole = false;
  std::vector<wire::RoomListEntry> entries;
};

using RoomListParts = std::vector<std::vector<uint8_t>>;

class LobbyList {
 public:
  /// Listed rooms by game version, then name.
  using Listed = std::map<std::string, std::map<std::string, wire::RoomListEntry>>;

  /// A server that takes changes from now on.
  void AddReader(int reader);
  /// A room's entry changed (an entry with kRoomRemoved takes it off the list).
  void Publish(const std::string& version, wire::RoomListEntry entry);
  /// Replaces the whole list; every reader's next changes are then the whole list of each
  /// version it held before or holds now.
  void Reset(Listed listed);
  /// The changes since this reader last asked, by game version.
  std::map<std::string, ListChanges> TakeChanges(int reader);
  /// The version's whole list as encoded parts: the first replaces a client's list, the others
  /// add to it. Rebuilt only after a change.
  std::shared_ptr<const RoomListParts> Parts(const std::string& version, size_t partBytes);

 private:
  struct Change {
    uint64_t serial = 0;
    std::string version;
    wire::RoomListEntry entry;
  };

  std::vector<wire::RoomListEntry> Entries(const std::string& version) const;

  std::mutex mutex_;
  Listed listed_;
  std::map<std::string, std::shared_ptr<const RoomListParts>> partsCache_;
  std::vector<Change> changes_;
  uint64_t nextChange_ = 1;
  std::map<int, uint64_t> cursors_;
  /// Readers whose cursor is below this get whole lists of `resetVersions_`.
  uint64_t resetSerial_ = 0;
  std::set<std::string> resetVersions_;
};

/// The lobby list in parts of about `partBytes`, so no packet grows too big to send.
RoomListParts EncodeRoomListParts(std::vector<wire::RoomListEntry> entries, bool full, size_t partBytes);

}  // namespace engine::netserver

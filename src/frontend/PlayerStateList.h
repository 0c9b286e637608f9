// PlayerStateList: every save game of the first campaign and survival, as kept in "saves.bin".
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/PlayerState.h"

namespace spacetd {

class PlayerStateList {
 public:
  std::vector<PlayerStatePtr> stateList;

  /// The list in the file. A missing file gives an empty list. A file that cannot be read as a
  /// save list also gives an empty list, and is first renamed to path + ".bad" (".bad.1"... when
  /// taken) so that the next write cannot destroy the saves it may still hold.
  static PlayerStateList LoadFromFile(const std::string& path);
  /// Replaces the file with this list, atomically: on failure the old file stays whole, `error`
  /// says why and the result is false.
  bool SaveToFile(const std::string& path, std::string* error = nullptr) const;

  /// The list the bytes hold: read straight into the records when they are laid out as our writer
  /// lays them out, else through the general object graph. Throws engine::NrbfError naming the fault.
  static PlayerStateList Parse(std::span<const uint8_t> bytes);
};

}  // namespace spacetd

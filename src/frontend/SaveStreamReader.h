// SaveStreamReader: "saves.bin" read record by record straight into the save records.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "frontend/PlayerStateList.h"

namespace spacetd {

/// Reads the layout our writer gives the save classes (and BinaryFormatter gives them when its
/// classes are declared alike) without building the general object graph: every class
/// description must match the writer's member for member, references may point forward or back,
/// and an object referred to twice becomes one shared record, as SaveGraphReader makes it.
/// Anything else (another layout, boxed values, a List shared by two owners, objects nobody
/// refers to, damaged or truncated data) is not decided here: the result is then nothing, and
/// the general reader reads the bytes and gives its answer or its error.
class SaveStreamReader {
 public:
  static std::optional<PlayerStateList> TryRead(std::span<const uint8_t> bytes);
};

}  // namespace spacetd

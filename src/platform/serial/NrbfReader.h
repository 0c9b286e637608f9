// Reads an MS-NRBF stream (what .NET's BinaryFormatter writes) into an object graph.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/serial/NrbfValue.h"

namespace engine {

/// Accepts every record .NET writes for data graphs: classes with or without member types, class
/// descriptions reused by id, strings, boxed primitives, references (also forward ones, resolved
/// at the end), null runs, and arrays of any shape (several dimensions are read flat; jagged
/// arrays are arrays of arrays). Rejects remoting calls, unknown records, ids defined twice or
/// never defined, cycles (the graph owns its objects through shared pointers, so it must be
/// acyclic), anything nested past Limits::maxDepth, and bytes after the end of the message.
/// Objects under negative ids come out as value types: that is how .NET writes structs.
/// Never recurses, and checks every count against the bytes left before it allocates.
class NrbfReader {
 public:
  struct Limits {
    /// Deepest nesting of records, and longest chain of objects in the graph.
    int maxDepth = 64;
    /// Elements of all non-primitive arrays together. A run of nulls costs five bytes however
    /// long it is, so this, not the file size, bounds what such arrays allocate (40 bytes each).
    size_t maxArrayElements = size_t{1} << 20;
  };

  NrbfReader() = default;
  explicit NrbfReader(Limits limits) : limits_(limits) {}

  /// The root of the graph, or nothing with Error() set ("byte 0x1c: ...").
  std::optional<NrbfValue> Read(std::span<const uint8_t> bytes);
  const std::string& Error() const { return error_; }
  /// Where the failing record starts (the end of the data for errors found after reading it all).
  size_t ErrorOffset() const { return errorOffset_; }

 private:
  Limits limits_;
  std::string error_;
  size_t errorOffset_ = 0;
};

}  // namespace engine

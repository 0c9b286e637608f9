// Writes an object graph in .NET's binary serialisation format (MS-NRBF), as BinaryFormatter does.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/NrbfValue.h"

namespace engine {

/// The stream follows .NET's own layout, so .NET reads it back into its classes:
/// - the root object first (id 1); every other object or array it reaches is written after it,
///   in the order first met, and referred to by id where it is used (so a shared object is one);
/// - strings are written where first met and referred to by id after;
/// - structs (NrbfObject::SetValueType) are written inline under negative ids, never shared;
/// - each class is described once, and later instances reuse the description (ClassWithId);
/// - each library is declared just before the first record that names it;
/// - nulls in arrays are written in runs.
class NrbfWriter {
 public:
  struct Limits {
    /// Deepest nesting of structs inside structs.
    int maxInlineDepth = 64;
  };

  NrbfWriter() = default;
  explicit NrbfWriter(Limits limits) : limits_(limits) {}

  /// The stream for a graph rooted at an object, an array or a string; nothing when the graph
  /// breaks the format (a member holding a value its declared type cannot, a lone surrogate
  /// char...), with Error() saying where.
  std::optional<std::vector<uint8_t>> Write(const NrbfValue& root);
  const std::string& Error() const { return error_; }

 private:
  Limits limits_;
  std::string error_;
};

}  // namespace engine

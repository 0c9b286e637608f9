// The error the MS-NRBF object model throws when game code maps members it does not find.
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// Thrown by the mapping helpers (NrbfObject::Get and friends, NrbfList) and by the builders on
/// a misuse; the codec itself (NrbfReader, NrbfWriter) reports errors by return value instead.
class NrbfError : public std::runtime_error {
 public:
  explicit NrbfError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine

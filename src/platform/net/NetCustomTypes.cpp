// Custom value types sent over the room protocol, registered by a byte code.
#include "platform/net/NetCustomTypes.h"

namespace engine {

bool NetCustomTypes::Write(uint8_t code, const std::any& value, std::vector<uint8_t>& out) const {
  auto it = entries_.find(code);
  if (it == entries_.end()) return false;
  return it->second.write(value, out);
}

std::optional<std::any> NetCustomTypes::Read(uint8_t code, std::span<const uint8_t> bytes) const {
  auto it = entries_.find(code);
  if (it == entries_.end()) return std::nullopt;
  return it->second.read(bytes);
}

}  // namespace engine

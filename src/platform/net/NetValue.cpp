// A typed value carried by room and player properties, remote-call arguments and instantiation data.
#include "platform/net/NetValue.h"

#include <type_traits>

namespace engine {

bool NetValue::operator==(const NetValue& other) const {
  if (v_.index() != other.v_.index()) return false;
  return std::visit(
      [&](const auto& mine) -> bool {
        using T = std::decay_t<decltype(mine)>;
        const T& theirs = std::get<T>(other.v_);
        if constexpr (std::is_same_v<T, NetCustomValue>) {
          return mine.code == theirs.code;
        } else if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else {
          return mine == theirs;
        }
      },
      v_);
}

}  // namespace engine

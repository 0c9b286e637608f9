// KeyCode: names of the keys.
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
// Translates keys to names and back through one table stringized from the shared key list, so an
// enum value is also its index there. KeyName checks bounds before indexing, while KeyFromName
// scans linearly.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define ENGINE_KEY_NAME(name) #name,
    ENGINE_KEY_CODES(ENGINE_KEY_NAME)
#undef ENGINE_KEY_NAME
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower needs an unsigned char value; a negative char would be undefined behaviour.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::string_view KeyName(EKeyCode key) {
  int index = static_cast<int>(key);
  return index >= 0 && index < kKeyCodeCount ? kNames[static_cast<size_t>(index)] : std::string_view();
}

EKeyCode KeyFromName(std::string_view name) {
  for (int i = 0; i < kKeyCodeCount; ++i)
    if (EqualsIgnoreCase(kNames[static_cast<size_t>(i)], name)) return static_cast<EKeyCode>(i);
  return EKeyCode::None;
}

}  // namespace engine

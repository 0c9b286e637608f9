// The device's leaderboard id.
#include "core/DeviceIdentity.h"

#include <cstdint>
#include <random>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

namespace {

// Chooses the id under which the device is known: the platform's own when it passes the
// letters-and-digits test, otherwise a stored random one. The random id is two numbers kept under
// separate keys, joined and written in base 36, so later calls rebuild the same text.
int RandomPart() {
  std::random_device device;
  std::uniform_int_distribution<int> draw(1, 0x7fffffff);
  return draw(device);
}

std::string Base36(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value > 0);
  return text;
}

}  // namespace

bool DeviceIdentity::IsUsable(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::string DeviceIdentity::InstallId() {
  using engine::ProtectedPrefs;
  // Draws start at 1, so a value of zero or below marks a half that is not stored, and both halves
  // are then drawn anew.
  if (ProtectedPrefs::GetInt(kHighKey) <= 0 || ProtectedPrefs::GetInt(kLowKey) <= 0) {
    ProtectedPrefs::SetInt(kHighKey, RandomPart());
    ProtectedPrefs::SetInt(kLowKey, RandomPart());
  }
  const auto high = static_cast<uint64_t>(ProtectedPrefs::GetInt(kHighKey));
  const auto low = static_cast<uint64_t>(ProtectedPrefs::GetInt(kLowKey));
  // The low half fits in 31 bits, so the halves never overlap: 1 and 5 give 2147483653, which
  // becomes "idzik0zp".
  return "id" + Base36((high << 31) | low);
}

std::string DeviceIdentity::PlayerId() {
  const std::string& platform = engine::Application::deviceUniqueIdentifier;
  if (IsUsable(platform) && platform != "n/a") return platform;
  engine::Log::Warning("Unsupported player identifier! A per-install ID is used.");
  return InstallId();
}

}  // namespace spacetd

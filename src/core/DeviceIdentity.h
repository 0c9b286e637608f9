// DeviceIdentity: the id that names this device on the leaderboards. Board entries pack it
// between "_" separators, so it is made of letters and digits only. Where the platform gives no
// usable identifier, a random id is made once per install and kept in the protected preference
// store, so two such devices never share one id (and one ban).
#pragma once
#include <string>

namespace spacetd {

class DeviceIdentity {
 public:
  /// Protected keys holding the per-install id as two random 31-bit numbers.
  static constexpr const char* kHighKey = "DeviceIdHigh";
  static constexpr const char* kLowKey = "DeviceIdLow";

  /// The platform's identifier when it is letters and digits only, else the per-install id.
  static std::string PlayerId();
  /// The per-install id: "id" followed by base-36 digits, made and stored on first use.
  static std::string InstallId();
  /// Letters and digits only, and not empty.
  static bool IsUsable(const std::string& id);
};

}  // namespace spacetd

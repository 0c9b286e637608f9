// BossModuleFilter: a turret unlocked by destroying a boss module of the co-op voyage.
#pragma once
#include <string>

#include "core/BaseFilter.h"

namespace spacetd {

/// Unlocked by destroying a boss module of the co-op voyage (the protected key "filter_" + name).
class BossModuleFilter : public BaseFilter {
 public:
  bool eraseData = false;
  std::string turret;
  /// The preference key this filter tests.
  std::string GetHashCode() const { return "filter_" + name; }
  bool IsActive() const override;
  /// Stores the key once; a second call neither writes nor announces.
  void Activate();
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd

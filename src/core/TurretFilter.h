// TurretFilter: a turret's unlock condition, a list of unlock filters that must all pass, and the
// text the shop shows on a locked turret.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/BaseFilter.h"
#include "core/BossModuleFilter.h"
#include "core/HalloweenFilter.h"
#include "core/MinLevelFilter.h"
#include "core/SurviveFilter.h"
#include "core/MemoLocalization.h"

namespace spacetd {

/// A turret's unlock condition: every filter must pass (or the shop's show-all switch is on).
class TurretFilter {
 public:
  /// The shop's switch that reports every turret unlocked; nothing in the game sets it.
  static inline bool ShowAll = false;

  TurretLocalization lockText;
  bool hasLockText = false;
  /// Shared by every copy of the turret.
  std::vector<std::shared_ptr<BaseFilter>> listFilters;

  bool IsEmpty() const { return listFilters.empty(); }
  bool IsActive() const;
  /// A lock text is set and not empty in the current language.
  bool ShowLocked() const { return hasLockText && !lockText.GetText().empty(); }
  const std::string& GetLockText() const { return lockText.GetText(); }

  /// {"lockText": {"english": ...}, "listFilters": ["Filters/Halloween", ...]}; a filter path
  /// that names no filter is refused.
  /// The filter at a resource path, read afresh (its name is the file's name).
  static std::shared_ptr<BaseFilter> LoadFilter(const std::string& path);
  void Load(const engine::JsonReader& reader);
};

/// Registers the filter classes with the asset registry (once).
void RegisterFilterAssets();

}  // namespace spacetd

// Unlock filters: designer assets of the "Filters" folder that say when a turret is for sale,
// and the turret's condition, all of whose filters must pass.
//
//   {"type": "MinLevelFilter", "minLevel": "Levels/Level02"}
//   {"type": "SurviveFilter", "turret": "Crusher"}
//   {"type": "BossModuleFilter", "turret": "Exterminator"}
//   {"type": "HalloweenFilter", "date": "01.11.2026"}
#pragma once
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/MemoLocalization.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class BaseFilter : public engine::ScriptableObject {
 public:
  virtual bool IsActive() const { return false; }
};

/// Reached a first-campaign level; always passes in the other modes.
class MinLevelFilter : public BaseFilter {
 public:
  /// The level asset ("Levels/Level02").
  std::string minLevel;
  bool IsActive() const override;
  void Load(const engine::JsonReader& reader) override;
};

/// Passes in the first campaign; elsewhere only once the first campaign announced the turret
/// (the protected key "turret_" + the turret's name).
class SurviveFilter : public BaseFilter {
 public:
  std::string turret;
  bool IsActive() const override;
  void Load(const engine::JsonReader& reader) override;
};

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

/// Available only before a date given as "dd.MM.yyyy", by the local calendar.
class HalloweenFilter : public BaseFilter {
 public:
  std::string date;
  bool IsActive() const override;
  void Load(const engine::JsonReader& reader) override;

  /// The local date as year, month (1..12) and day. Tests replace the clock.
  struct Date {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Date&) const = default;
  };
  static inline std::function<Date()> Today;
  static Date LocalToday();
  /// The date of "dd.MM.yyyy"; false when the text is not a real date of that form.
  static bool ParseDate(const std::string& text, Date& out);
};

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

// HalloweenFilter: a seasonal turret, for sale only until midnight before a date.
#pragma once
#include <ctime>
#include <functional>
#include <string>

#include "core/BaseFilter.h"

namespace spacetd {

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

}  // namespace spacetd

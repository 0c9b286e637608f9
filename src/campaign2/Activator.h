// Activator: a designer switch (whether a module is offered in the shop); ActivatorDateBetween is
// on between two dates, both included.
#pragma once
#include <ctime>
#include <optional>
#include <string>

namespace spacetd {

class Activator {
 public:
  virtual ~Activator() = default;
  virtual bool IsActive() const { return false; }
};

class ActivatorDateBetween : public Activator {
 public:
  /// "dd.MM.yyyy"
  std::string startDateInclude;
  std::string endDateInclude;

  /// Off when either date is not exactly "dd.MM.yyyy".
  bool IsActive() const override;
  /// The same test on a given local date.
  bool IsActiveOn(int year, int month, int day) const;
  /// Year * 10000 + month * 100 + day, or nothing when the text is not exactly "dd.MM.yyyy" of a real date.
  static std::optional<int> ParseDate(const std::string& text);
  /// Today's local date as year * 10000 + month * 100 + day: the set date when one is set (tests
  /// and scripts fix the calendar this way), else the system clock's.
  static int Today();
  /// Fixes the date every offer is tested on; nothing goes back to the system clock.
  static void SetToday(std::optional<int> date) { fixedToday_ = date; }

 private:
  static inline std::optional<int> fixedToday_;
};

}  // namespace spacetd

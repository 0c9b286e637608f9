// ActivatorDateBetween: strict date texts, compared with today's local date.
#include "campaign2/Activator.h"

#include <cctype>

namespace spacetd {

namespace {

// Decides whether a date lies in a range by packing dates into one number, year first, so that
// comparing integers compares dates: 31.12.2024 becomes 20241231, which is below 20250101.
// IsActive splits the number from Today and hands the parts to IsActiveOn, which parses both
// bounds at each call.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<int> ActivatorDateBetween::ParseDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  int day = (text[0] - '0') * 10 + (text[1] - '0');
  int month = (text[3] - '0') * 10 + (text[4] - '0');
  int year = std::stoi(text.substr(6, 4));
  // The month must be tested before DaysIn runs, because DaysIn uses it as an array index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

bool ActivatorDateBetween::IsActiveOn(int year, int month, int day) const {
  std::optional<int> start = ParseDate(startDateInclude), end = ParseDate(endDateInclude);
  if (!start || !end) return false;
  int today = year * 10000 + month * 100 + day;
  // A start later than the end leaves no day that passes.
  return *start <= today && today <= *end;
}

int ActivatorDateBetween::Today() {
  if (fixedToday_) return *fixedToday_;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

bool ActivatorDateBetween::IsActive() const {
  int today = Today();
  return IsActiveOn(today / 10000, today / 100 % 100, today % 100);
}

}  // namespace spacetd

// HalloweenFilter.
#include "core/HalloweenFilter.h"

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Decides whether an item is still available by comparing the local calendar date with a
// configured end date. The text is parsed on each query, and one that is not a real date makes the
// item unavailable.
HalloweenFilter::Date HalloweenFilter::LocalToday() {
  if (Today) return Today();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool HalloweenFilter::ParseDate(const std::string& text, Date& out) {
  // Exactly two digits, a dot, two digits, a dot, four digits.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  // The digit test above guarantees that these conversions neither throw nor overflow.
  Date date{std::stoi(text.substr(6, 4)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2))};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years need division by 400: 29.02.2000 passes, 29.02.1900 is refused.
  bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > days) return false;
  out = date;
  return true;
}

bool HalloweenFilter::IsActive() const {
  Date end;
  if (!ParseDate(date, end)) return false;
  // Compares year, then month, then day; with "01.11.2030", 31 October is active and 1 November is
  // not.
  return LocalToday() < end;
}

void HalloweenFilter::Load(const engine::JsonReader& reader) { date = reader.String("date"); }

}  // namespace spacetd

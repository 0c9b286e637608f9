// AlphanumericComparer: runs of digits and of other characters, compared run by run.
#include "campaign2/AlphanumericComparer.h"

#include <cctype>

#include "campaign2/ShipModule.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Run(std::string_view text, size_t from) {
  bool digits = IsDigit(text[from]);
  size_t end = from + 1;
  while (end < text.size() && IsDigit(text[end]) == digits) ++end;
  return text.substr(from, end - from);
}

// Digit runs by value without converting them, so no length can overflow: leading zeros off,
// then the longer number is the larger, then digit by digit.
int CompareNumbers(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view run) {
    size_t zeros = 0;
    while (zeros + 1 < run.size() && run[zeros] == '0') ++zeros;
    return run.substr(zeros);
  };
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Text as a reader sorts it: letters without regard to case first, then lower case before upper.
int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    bool lowerA = std::islower(static_cast<unsigned char>(a[i])) != 0;
    return lowerA ? -1 : 1;
  }
  return 0;
}

}  // namespace

int AlphanumericCompare(const std::optional<std::string_view>& x, const std::optional<std::string_view>& y) {
  if (!x && !y) return 0;
  if (!y) return -1;
  if (!x) return 1;
  size_t i = 0, j = 0;
  while (i < x->size() && j < y->size()) {
    std::string_view a = Run(*x, i), b = Run(*y, j);
    int order = IsDigit(a[0]) && IsDigit(b[0]) ? CompareNumbers(a, b) : CompareText(a, b);
    if (order != 0) return order;
    i += a.size();
    j += b.size();
  }
  long difference = static_cast<long>(x->size()) - static_cast<long>(y->size());
  return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

const AlphanumericComparer<const ShipModule*>& AlphanumericComparers::ShipModuleByName() {
  static const AlphanumericComparer<const ShipModule*> comparer(
      [](const ShipModule* const& module) { return module ? module->gameObject()->name : std::string(); });
  return comparer;
}

}  // namespace spacetd

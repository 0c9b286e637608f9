// AlphanumericComparer: natural name order (Hull2 before Hull10), used by the module shop and
// the ship codes.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace spacetd {

class ShipModule;

/// Negative when x comes first, positive when y does, 0 when equal. Runs of digits compare by
/// value (of any length: leading zeros do not count), other runs as text; when every run is
/// equal the shorter text comes first. A missing text sorts after every text.
int AlphanumericCompare(const std::optional<std::string_view>& x, const std::optional<std::string_view>& y);

template <class T>
class AlphanumericComparer {
 public:
  explicit AlphanumericComparer(std::function<std::string(const T&)> selector) : valueSelector(std::move(selector)) {}

  int Compare(const T& a, const T& b) const {
    std::string x = valueSelector(a), y = valueSelector(b);
    return AlphanumericCompare(std::string_view(x), std::string_view(y));
  }
  /// For std::sort and friends.
  bool operator()(const T& a, const T& b) const { return Compare(a, b) < 0; }

  std::function<std::string(const T&)> valueSelector;
};

struct AlphanumericComparers {
  /// Ship modules by their object name.
  static const AlphanumericComparer<const ShipModule*>& ShipModuleByName();
};

}  // namespace spacetd

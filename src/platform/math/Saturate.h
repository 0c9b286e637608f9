// Float-to-integer conversion for numbers that come from outside (command line, scripts, files):
// a plain cast is undefined for NaN, infinities and values beyond the integer's range.
#pragma once
#include <cmath>
#include <concepts>
#include <limits>

namespace engine {

/// `value` rounded toward zero and clamped to `Int`'s range; NaN gives `nanValue`.
template <std::integral Int, std::floating_point Float>
Int SaturatingCast(Float value, Int nanValue = 0) {
  if (std::isnan(value)) return nanValue;
  // The bounds as floats: the maximum may round up to 2^N, which is itself out of range.
  constexpr long double low = static_cast<long double>(std::numeric_limits<Int>::min());
  constexpr long double high = static_cast<long double>(std::numeric_limits<Int>::max());
  long double wide = static_cast<long double>(value);
  if (wide <= low) return std::numeric_limits<Int>::min();
  if (wide >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(wide);
}

}  // namespace engine

// Float to int as the rounds turn rewards, sizes and scores back into integers: truncation
// toward zero, with the values no int holds made safe (NaN reads 0, the rest saturates), since
// casting those is undefined.
#pragma once
#include <climits>
#include <cmath>

namespace spacetd {

inline int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace spacetd

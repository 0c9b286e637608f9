// RoundStats.
#include "rounds/RoundStats.h"

namespace spacetd {

// Keeps the shared pointer itself, so best, myBest and last can be one object. A null stat changes
// nothing.
void RoundStats::CheckAndUpdate(const RoundStatPtr& stat, bool setLast) {
  if (!stat) return;
  bool anonymousBest = best && (!best->device_id || best->device_id->empty());
  if (!best || stat->score >= best->score || anonymousBest) best = stat;
  if (!setLast) return;
  last = stat;
  if (!myBest || stat->score >= myBest->score) myBest = stat;
}

}  // namespace spacetd

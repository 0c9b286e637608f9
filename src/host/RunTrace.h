// The run trace: a hash of the whole simulation's state folded after every fixed step, so two
// runs (two processes, two builds) can be compared by one line.
#pragma once
#include <cstdint>
#include <ostream>

namespace spacetd {

class RunTrace {
 public:
  /// Starts folding after every fixed step: the (local) position and rotation of every active object,
  /// the health of every active combatant, the player's economy and the random state.
  static void Install();
  static void Uninstall();
  static uint64_t Hash() { return hash_; }
  static long long Steps() { return steps_; }
  /// "trace: <steps> fixed steps, hash <16 hex digits>"
  static void Report(std::ostream& out);

 private:
  static void FoldStep();
  static inline uint64_t hash_ = 0;
  static inline long long steps_ = 0;
  static inline int hook_ = -1;
};

}  // namespace spacetd

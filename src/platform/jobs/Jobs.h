// Jobs: parallel work on worker threads, for the few batched tasks that are worth it. A job runs
// over index ranges of at least `minBatch` entries; the call returns when every range is done, so
// a chain of calls is a chain of dependent jobs that the caller waits for. Job bodies may touch
// only their own entries.
#pragma once
#include <functional>

namespace engine {

class Jobs {
 public:
  using RangeJob = std::function<void(int begin, int end)>;

  /// Runs job over [0, count) split into ranges of at least minBatch, on the workers, and waits.
  static void ParallelFor(int count, int minBatch, const RangeJob& job);
  /// Caps the workers used (1 runs everything on the calling thread); 0 restores the default.
  static void SetWorkerCount(int workers);
  static int WorkerCount();
  /// The hardware's thread count.
  static int DefaultWorkerCount();
};

}  // namespace engine

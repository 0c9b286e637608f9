// Jobs over oneTBB: one arena sized to the chosen worker count.
#include "platform/jobs/Jobs.h"

#include <memory>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

namespace engine {

namespace {
// Splits index ranges over a oneTBB arena that is built on the first parallel call and kept for
// later ones. SetWorkerCount drops the arena so that the next parallel call builds one of the new
// size; call it only while no ParallelFor is running. A count of 0 here means the default.
int chosenWorkers = 0;
std::unique_ptr<oneapi::tbb::task_arena>& Arena() {
  static std::unique_ptr<oneapi::tbb::task_arena> arena;
  return arena;
}
}  // namespace

int Jobs::DefaultWorkerCount() { return oneapi::tbb::info::default_concurrency(); }

int Jobs::WorkerCount() { return chosenWorkers > 0 ? chosenWorkers : DefaultWorkerCount(); }

void Jobs::SetWorkerCount(int workers) {
  chosenWorkers = workers > 0 ? workers : 0;
  Arena().reset();
}

void Jobs::ParallelFor(int count, int minBatch, const RangeJob& job) {
  if (count <= 0) return;
  const int grain = minBatch > 0 ? minBatch : 1;
  const int workers = WorkerCount();
  // Too little work to split, or one worker: run on the calling thread without creating an arena.
  if (workers <= 1 || count <= grain) {
    job(0, count);
    return;
  }
  auto& arena = Arena();
  if (!arena) arena = std::make_unique<oneapi::tbb::task_arena>(workers);
  arena->execute([&] {
    oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<int>(0, count, static_cast<size_t>(grain)),
                              [&](const oneapi::tbb::blocked_range<int>& range) { job(range.begin(), range.end()); });
  });
}

}  // namespace engine

#include "platform/engine/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
// The heap asks the system for this much more than it needs each time it grows, so most of it is
// still untouched when it is advised and faults straight into large pages.
constexpr int kGrowth = 64 << 20;
// Blocks up to this size come from the heap rather than from their own mappings; it is the
// largest the C library would raise its own threshold to.
constexpr int kOwnMappingFrom = 32 << 20;

bool preferred = false;
bool refused = false;
uintptr_t advisedEnd = 0;
size_t advisedBytes = 0;

uintptr_t Break() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

void AdviseUpTo(uintptr_t end) {
  uintptr_t from = (advisedEnd + kLargePage - 1) & ~(kLargePage - 1);
  uintptr_t to = end & ~(kLargePage - 1);
  if (to <= from) return;
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) {
    refused = true;  // no transparent huge pages here: leave the heap as it is
    return;
  }
  advisedBytes += to - from;
  advisedEnd = to;
}

}  // namespace

void HeapPages::Prefer() {
  if (preferred) return;
  preferred = true;
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
  mallopt(M_TOP_PAD, kGrowth);
  mallopt(M_TRIM_THRESHOLD, 4 * kGrowth);
  // What is in use now stays in small pages; the reserve the next growth brings is advised.
  advisedEnd = Break();
  void* grow = std::malloc(kLargePage);
  std::free(grow);
  AdviseUpTo(Break());
}

void HeapPages::Follow() {
  if (!preferred || refused) return;
  uintptr_t end = Break();
  if (end > advisedEnd + kLargePage) AdviseUpTo(end);
}

size_t HeapPages::Advised() { return advisedBytes; }

}  // namespace engine

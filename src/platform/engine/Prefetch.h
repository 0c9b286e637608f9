// Prefetch: asks the memory for the cache lines a loop will read a little later, so that the
// loads of objects spread over the heap overlap instead of waiting one after another. A
// prefetch never faults and changes nothing, so the address may be stale.
#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

/// Every cache line of the `bytes` (at least one) from `at`; `forWrite` when they will be written.
template <bool forWrite = false>
inline void PrefetchLines(const void* at, size_t bytes) {
  constexpr size_t kLine = 64;
  const char* p = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(p + offset, forWrite ? 1 : 0);
  __builtin_prefetch(p + bytes - 1, forWrite ? 1 : 0);
}

template <bool forWrite = false>
inline void PrefetchLines(uintptr_t address, size_t bytes) {
  PrefetchLines<forWrite>(reinterpret_cast<const void*>(address), bytes);
}

}  // namespace engine

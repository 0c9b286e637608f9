// HeapPages: asks the kernel to back the heap with 2 MB pages where it allows them (transparent
// huge pages in "madvise" mode). A big battle keeps tens of megabytes of ships, components and
// collision data that every fixed step walks; in 4 KB pages that walk misses the address cache on
// nearly every ship. Nothing here changes what the program computes, only where its memory lies.
#pragma once
#include <cstddef>

namespace engine {

class HeapPages {
 public:
  /// Once, early in main: the heap grows in large steps from now on, and the part it has reserved
  /// and not yet used is advised for large pages. Does nothing where the kernel says no.
  static void Prefer();
  /// Advises the heap grown since the last call (cheap when it has not grown); the world's frame
  /// calls it. Memory already touched keeps its pages until the kernel merges them.
  static void Follow();
  /// Bytes advised so far (0 when Prefer was not called or the kernel refused).
  static size_t Advised();
};

}  // namespace engine

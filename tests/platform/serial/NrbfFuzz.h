// Damages a valid MS-NRBF stream in many deterministic ways and checks how the reader copes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct NrbfFuzzReport {
  size_t runs = 0;
  size_t accepted = 0;              // damaged streams that still read (a flipped value byte, say)
  size_t largestAllocation = 0;     // bytes, over all reads
  std::vector<std::string> faults;  // what went wrong, at most a few
};

/// Reads every truncation of the stream (each must fail), the stream with each byte flipped, and
/// with every fifth byte deleted. A damaged stream that still reads must write back (and, for
/// one in eight, what it writes must read and write again unchanged).
NrbfFuzzReport FuzzNrbfReader(const std::vector<uint8_t>& valid);

/// No allocation while reading may exceed this for a stream of the given size.
inline size_t NrbfFuzzAllocationBound(size_t streamSize) { return 64 * streamSize + 64 * 1024; }

}  // namespace engine

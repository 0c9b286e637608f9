// Raw DEFLATE streams (no zlib header or checksum), as .NET's DeflateStream reads and writes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Deflate {
 public:
  /// level: 0 (store) to 9 (smallest); 6 is zlib's usual balance. Empty only if zlib cannot
  /// start (out of memory): even no bytes compress to a short stream.
  static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, int level = 6);
  /// The inflated bytes, or nothing when the data is not one complete raw DEFLATE stream (bad,
  /// truncated, or followed by other bytes) or would inflate past maxOutput bytes: the bound is
  /// what keeps a small hostile file from expanding into gigabytes.
  static std::optional<std::vector<uint8_t>> Decompress(std::span<const uint8_t> bytes, size_t maxOutput);
};

}  // namespace engine

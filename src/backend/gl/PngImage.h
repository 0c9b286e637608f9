// PngImage: 8-bit RGBA pictures read from and written to PNG files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct PngImage {
  /// The largest picture file read.
  static constexpr size_t kMaxFileBytes = 32u << 20;

  int width = 0;
  int height = 0;
  /// Rows from the top, 4 bytes (r, g, b, a) per pixel.
  std::vector<uint8_t> rgba;

  /// Writes the image; false with `error` set when the file cannot be written.
  bool Save(const std::string& path, std::string& error) const;
  /// Reads any PNG as RGBA; false with `error` set for a missing or malformed file.
  static bool Load(const std::string& path, PngImage& out, std::string& error);
};

}  // namespace backend

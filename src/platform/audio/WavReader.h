// WavReader: RIFF WAVE files to float samples, every size and offset checked before use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavData {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  ///< interleaved, -1..1
};

class WavReader {
 public:
  /// PCM 8, 16, 24 or 32 bits, or 32-bit float (plain or extensible format), one or two
  /// channels. False with `error` set (and `out` unchanged) for anything else or a damaged file.
  static bool Read(const std::vector<uint8_t>& bytes, WavData& out, std::string& error);
  /// A 16-bit PCM file of the samples (tests, and saving generated sounds).
  static std::vector<uint8_t> Write16(const std::vector<float>& samples, int channels, int frequency);
};

}  // namespace engine

// WavReader: chunk walking and sample conversion.
#include "platform/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Decodes a WAVE buffer in two steps: a walk over the chunks notes the format and where the data
// lies, then every sample is converted to float. The format checks sit between the two, so Sample
// meets only widths it handles, and the result is built aside and moved out last, leaving the
// caller's data alone on failure. Write16 goes the other way with a fixed 44-byte header. Values
// are assembled byte by byte, so host byte order and alignment do not matter.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    const uint32_t raw = U32(p);
    float f;
    std::memcpy(&f, &raw, sizeof f);
    // NaN and infinity become silence, because clamp would let NaN through into the mix.
    return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
  }
  switch (bits) {
    // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    case 24: {
      int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
  }
}

}  // namespace

bool WavReader::Read(const std::vector<uint8_t>& bytes, WavData& out, std::string& error) {
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint32_t chunkSize = U32(b + at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within size, so the subtraction cannot wrap, whereas adding an
    // untrusted size to an offset might.
    if (chunkSize > size - body) {
      error = "a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(b + at, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        error = "the format chunk is too short";
        return false;
      }
      format = U16(b + body);
      channels = U16(b + body + 2);
      rate = U32(b + body + 4);
      bits = U16(b + body + 14);
      if (format == kFormatExtensible) {
        if (chunkSize < 26) {
          error = "the extensible format chunk is too short";
          return false;
        }
        // The extensible form keeps the real format code in the first two bytes of its sub-format
        // field, at offset 24, hence the 26 bytes required above.
        format = U16(b + body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      // Only the position is kept, so the format chunk may come later. A second data chunk
      // replaces the first, and unknown chunks are skipped.
      data = b + body;
      dataSize = chunkSize;
    }
    at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat || !data) {
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
  }
  const bool isFloat = format == kFormatFloat;
  if (!(format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32)) {
    error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
    return false;
  }
  if (channels < 1 || channels > 2) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < 1000 || rate > 192000) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
  // Whole frames only: 10 bytes of 16-bit stereo make 2 frames and the last 2 bytes are dropped.
  const size_t frames = dataSize / frameBytes;
  WavData result;
  result.channels = channels;
  result.frequency = static_cast<int>(rate);
  result.samples.resize(frames * channels);
  for (size_t i = 0; i < result.samples.size(); ++i) result.samples[i] = Sample(data + i * (bits / 8), bits, isFloat);
  out = std::move(result);
  return true;
}

std::vector<uint8_t> WavReader::Write16(const std::vector<float>& samples, int channels, int frequency) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kFormatPcm);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(frequency));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  put32(static_cast<uint32_t>(frequency * channels * 2));
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (float s : samples) {
    // Scaling by 32767 keeps +1 inside int16. Read divides by 32768, so 1.0 comes back as about
    // 0.99997.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

}  // namespace engine

// Raw DEFLATE through zlib (negative window bits select the headerless format).
#include "platform/serial/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace engine {

namespace {

constexpr int kRawWindowBits = -15;
constexpr size_t kChunk = 64 * 1024;
// zlib counts in 32-bit unsigned ints, so long inputs are fed in slices.
constexpr size_t kMaxSlice = UINT_MAX / 2;

}  // namespace

std::vector<uint8_t> Deflate::Compress(std::span<const uint8_t> bytes, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, std::clamp(level, 0, 9), Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::vector<uint8_t> out;
  size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0 && consumed < bytes.size()) {
      size_t slice = std::min(bytes.size() - consumed, kMaxSlice);
      stream.next_in = const_cast<Bytef*>(bytes.data() + consumed);
      stream.avail_in = static_cast<uInt>(slice);
      consumed += slice;
    }
    int flush = consumed == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    size_t used = out.size();
    out.resize(used + kChunk);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(kChunk);
    status = deflate(&stream, flush);
    out.resize(used + kChunk - stream.avail_out);
    if (status == Z_STREAM_ERROR) {
      out.clear();
      break;
    }
  }
  deflateEnd(&stream);
  return out;
}

std::optional<std::vector<uint8_t>> Deflate::Decompress(std::span<const uint8_t> bytes, size_t maxOutput) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawWindowBits) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out;
  size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      size_t slice = std::min(bytes.size() - consumed, kMaxSlice);
      stream.next_in = const_cast<Bytef*>(bytes.data() + consumed);
      stream.avail_in = static_cast<uInt>(slice);
      consumed += slice;
    }
    // One byte of room past the bound shows whether the stream wants to go beyond it.
    size_t left = maxOutput - out.size();
    size_t room = left >= kChunk ? kChunk : left + 1;
    size_t used = out.size();
    out.resize(used + room);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + room - stream.avail_out);
    bool stalled = status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == bytes.size();
    if ((status != Z_OK && status != Z_STREAM_END) || stalled || out.size() > maxOutput) {
      inflateEnd(&stream);
      return std::nullopt;
    }
  }
  bool trailing = stream.avail_in != 0 || consumed != bytes.size();
  inflateEnd(&stream);
  if (trailing) return std::nullopt;
  return out;
}

}  // namespace engine

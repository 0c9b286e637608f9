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
// Inputs up to this size go through in one call with an output buffer of deflate's bound.
constexpr size_t kOneCall = 1 << 20;

// A stream kept from call to call and reset for the next: setting one up (its window and hash
// tables) costs more than compressing or inflating a packet-sized buffer.
struct Compressor {
  z_stream stream{};
  int level = -1;
  ~Compressor() {
    if (level >= 0) deflateEnd(&stream);
  }
  z_stream* For(int wanted) {
    // A reset keeps what the last call left of its input and output: a call that failed midway
    // must not hand its bytes to the next.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = nullptr;
    stream.avail_out = 0;
    if (level == wanted) {
      if (deflateReset(&stream) == Z_OK) return &stream;
      deflateEnd(&stream);
      level = -1;
    }
    if (level >= 0) deflateEnd(&stream);
    stream = z_stream{};
    level = -1;
    if (deflateInit2(&stream, wanted, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    level = wanted;
    return &stream;
  }
};
struct Inflater {
  z_stream stream{};
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  z_stream* Get() {
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = nullptr;
    stream.avail_out = 0;
    if (ready && inflateReset(&stream) == Z_OK) return &stream;
    if (ready) inflateEnd(&stream);
    stream = z_stream{};
    ready = inflateInit2(&stream, kRawWindowBits) == Z_OK;
    return ready ? &stream : nullptr;
  }
};

}  // namespace

std::vector<uint8_t> Deflate::Compress(std::span<const uint8_t> bytes, int level) {
  thread_local Compressor compressor;
  z_stream* kept = compressor.For(std::clamp(level, 0, 9));
  if (!kept) return {};
  z_stream& stream = *kept;
  if (bytes.size() <= kOneCall) {
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return {};
    out.resize(stream.total_out);
    return out;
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
  return out;
}

std::optional<std::vector<uint8_t>> Deflate::Decompress(std::span<const uint8_t> bytes, size_t maxOutput) {
  thread_local Inflater inflater;
  z_stream* kept = inflater.Get();
  if (!kept) return std::nullopt;
  z_stream& stream = *kept;
  std::vector<uint8_t> out;
  // The first room is a guess from the input's size; it doubles while the stream needs more.
  size_t chunk = std::min(kChunk, std::max<size_t>(4096, bytes.size() * 4));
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
    size_t room = left >= chunk ? chunk : left + 1;
    chunk = std::min(kChunk, chunk * 2);
    size_t used = out.size();
    out.resize(used + room);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + room - stream.avail_out);
    bool stalled = status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == bytes.size();
    if ((status != Z_OK && status != Z_STREAM_END) || stalled || out.size() > maxOutput) return std::nullopt;
  }
  bool trailing = stream.avail_in != 0 || consumed != bytes.size();
  if (trailing) return std::nullopt;
  return out;
}

}  // namespace engine

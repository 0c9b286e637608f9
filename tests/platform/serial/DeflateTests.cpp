// Raw DEFLATE: round trips, streams from other producers, and the output bound.
#include <gtest/gtest.h>

#include <string>

#include "platform/serial/Deflate.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A fixed seed makes the bytes the same on each run. The top byte of the state is taken because
// the low bits of such a generator repeat after short periods.
Bytes Noise(size_t size) {
  Bytes bytes(size);
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

TEST(Deflate, RoundTrips) {
  Bytes mixed = Noise(300000);
  Bytes repeated = Text(std::string(200000, 'z'));
  mixed.insert(mixed.end(), repeated.begin(), repeated.end());
  // The noise barely compresses, and 70000 bytes exceed the 65535 that one stored DEFLATE block
  // can hold, so level 0 needs several blocks. The mixed case puts a long repeat after 300000
  // bytes of noise.
  const Bytes cases[] = {{}, Text("a"), Text("Привет, космос! Привет, космос!"), Noise(70000), mixed};
  for (const Bytes& original : cases) {
    for (int level : {0, 1, 6, 9}) {
      Bytes packed = Deflate::Compress(original, level);
      // The bound is exactly the original size, so the round trip also shows that a full output
      // buffer is accepted.
      std::optional<Bytes> unpacked = Deflate::Decompress(packed, original.size());
      ASSERT_TRUE(unpacked) << original.size() << " bytes at level " << level;
      EXPECT_EQ(*unpacked, original);
    }
  }
  EXPECT_LT(Deflate::Compress(repeated).size(), 1000u);
}

TEST(Deflate, ReadsRawStreamsOfOtherProducers) {
  // zlib with -15 window bits (what .NET's DeflateStream also writes) for "hello hello hello".
  Bytes raw = {0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x40, 0x90, 0x00};
  std::optional<Bytes> text = Deflate::Decompress(raw, 100);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, Text("hello hello hello"));
}

TEST(Deflate, OutputBoundIsExact) {
  Bytes original = Text(std::string(1000, 'q'));
  Bytes packed = Deflate::Compress(original);
  EXPECT_TRUE(Deflate::Decompress(packed, 1000));
  EXPECT_FALSE(Deflate::Decompress(packed, 999));
  EXPECT_FALSE(Deflate::Decompress(packed, 0));
  // Empty data still packs to a non-empty stream, which fits a bound of 0; zero input bytes are
  // refused as a stream further down.
  EXPECT_TRUE(Deflate::Decompress(Deflate::Compress({}), 0));
}

TEST(Deflate, BombStopsAtTheBound) {
  Bytes zeros(64 * 1024 * 1024, 0);
  Bytes bomb = Deflate::Compress(zeros, 9);
  // Guards the premise: under 100000 packed bytes stand for 64 MiB, far above the 1 MiB bound used
  // next.
  ASSERT_LT(bomb.size(), 100000u);
  EXPECT_FALSE(Deflate::Decompress(bomb, 1024 * 1024));
}

TEST(Deflate, RejectsBadTruncatedAndPaddedStreams) {
  Bytes packed = Deflate::Compress(Noise(5000));
  Bytes truncated(packed.begin(), packed.end() - 1);
  Bytes padded = packed;
  padded.push_back(0);
  Bytes wrapped = {0x78, 0x9C, 0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0x07, 0x00, 0x06, 0x2C, 0x02, 0x15};  // zlib header
  // The bound of 1 << 20 is far above the 5000 original bytes, so the truncated and padded copies
  // are refused for their form. A single byte after the end of the stream is enough for that.
  const Bytes cases[] = {{}, truncated, padded, wrapped, {0xFF, 0xFF, 0xFF}, Bytes(packed.begin(), packed.begin() + 10)};
  for (const Bytes& bad : cases) EXPECT_FALSE(Deflate::Decompress(bad, 1 << 20)) << bad.size() << " bytes";
}

}  // namespace
}  // namespace engine

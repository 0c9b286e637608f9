// Little-endian byte writer and fail-soft reader, .NET-style strings, packed angles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/PackedAngle.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream holds bare values with no type tags, so reads must follow the order of the writes.
// The fixed byte list is needed beside the round trip, because a writer and a reader sharing the
// same wrong byte order would still agree.
TEST(ByteStream, EveryTypeIsLittleEndianAndReadsBack) {
  ByteWriter out;
  out.WriteU8(0xAB);
  out.WriteI8(-2);
  out.WriteBool(true);
  out.WriteU16(0x1234);
  out.WriteI16(-2);
  out.WriteU32(0x12345678u);
  out.WriteI32(std::numeric_limits<int32_t>::min());
  out.WriteU64(0x0102030405060708ull);
  out.WriteI64(-1);
  out.WriteF32(1.5f);
  out.WriteF64(-0.1);
  // 0x1234 becomes 0x34 0x12, and -2 is 0xFE in one byte but 0xFE 0xFF in two. 1.5f has the bits
  // 0x3FC00000, so 0x3F comes last.
  Bytes expected = {0xAB, 0xFE, 0x01, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80,
                    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                    0x00, 0x00, 0xC0, 0x3F, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF};
  EXPECT_EQ(out.Bytes(), expected);

  ByteReader in(out.Bytes());
  EXPECT_EQ(in.ReadU8(), 0xAB);
  EXPECT_EQ(in.ReadI8(), -2);
  EXPECT_TRUE(in.ReadBool());
  EXPECT_EQ(in.ReadU16(), 0x1234);
  EXPECT_EQ(in.ReadI16(), -2);
  EXPECT_EQ(in.ReadU32(), 0x12345678u);
  EXPECT_EQ(in.ReadI32(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(in.ReadU64(), 0x0102030405060708ull);
  EXPECT_EQ(in.ReadI64(), -1);
  EXPECT_EQ(in.ReadF32(), 1.5f);
  EXPECT_EQ(in.ReadF64(), -0.1);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteStream, SevenBitLengths) {
  struct Case {
    uint32_t value;
    Bytes bytes;
  };
  // Each byte carries seven value bits, lowest group first, with 0x80 set while more bytes follow.
  // 128 leaves 0 in the low group and 1 in the next, hence 0x80 0x01; 0x7FFFFFFF fills four groups
  // and leaves three bits, the final 0x07.
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
  };
  for (const Case& c : cases) {
    ByteWriter out;
    out.Write7BitEncoded(c.value);
    EXPECT_EQ(out.Bytes(), c.bytes) << c.value;
    ByteReader in(c.bytes);
    EXPECT_EQ(in.Read7BitEncoded(), c.value);
    EXPECT_TRUE(in.Ok());
  }
}

TEST(ByteStream, BadSevenBitLengthsFail) {
  const Bytes cases[] = {
      {0x80},                              // ends while more bytes are promised
      {0xFF, 0xFF, 0xFF, 0xFF, 0x08},      // past INT32_MAX
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},  // a sixth byte
  };
  for (const Bytes& bytes : cases) {
    ByteReader in(bytes);
    // Zero is also a valid length, so only Failed() tells a refused one apart.
    EXPECT_EQ(in.Read7BitEncoded(), 0u);
    EXPECT_TRUE(in.Failed());
  }
}

TEST(ByteStream, StringsAreLengthPrefixedUtf8) {
  ByteWriter out;
  out.WriteString("Ёж");
  out.WriteString("");
  out.WriteString(std::string(200, 'x'));
  const Bytes& bytes = out.Bytes();
  // The prefix counts UTF-8 bytes, not characters: two Cyrillic letters of two bytes each give 4.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x04, 0xD0, 0x81, 0xD0, 0xB6}));
  EXPECT_EQ(bytes[5], 0x00);
  // 200 is 128 + 72, so the prefix is 72 | 0x80 = 0xC8, then 0x01.
  EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 8), (Bytes{0xC8, 0x01}));

  ByteReader in(bytes);
  EXPECT_EQ(in.ReadString(), "Ёж");
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_EQ(in.ReadString(), std::string(200, 'x'));
  EXPECT_TRUE(in.Ok());
}

TEST(ByteStream, ReadsPastTheEndFailAndStayFailed) {
  // A string claims 10 bytes with 3 left: nothing is read, and later reads yield zero even
  // though bytes remain, so a caller checks Ok() once after a run of reads.
  Bytes bytes = {0x0A, 'a', 'b', 'c'};
  ByteReader in(bytes);
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.ReadU8(), 0);
  // Remaining() reports 0 after a failure, so a loop that runs while bytes remain comes to an end.
  EXPECT_EQ(in.Remaining(), 0u);

  Bytes three = {1, 2, 3};
  ByteReader wide(three);
  EXPECT_EQ(wide.ReadU32(), 0u);
  EXPECT_TRUE(wide.Failed());
  // A read that does not fit consumes nothing: the position stays at 0 instead of moving past the
  // three available bytes.
  EXPECT_EQ(wide.Position(), 0u);

  ByteReader raw(three);
  EXPECT_TRUE(raw.ReadBytes(4).empty());
  EXPECT_TRUE(raw.Failed());
  ByteReader exact(three);
  EXPECT_EQ(exact.ReadBytes(3).size(), 3u);
  EXPECT_TRUE(exact.Ok());
  // Reading exactly to the end is no failure; only the next read is.
  EXPECT_EQ(exact.ReadF64(), 0.0);
  EXPECT_FALSE(exact.Ok());
}

TEST(PackedAngleTest, PacksToTheNearestStepOfATurn) {
  struct Case {
    float degrees;
    uint8_t byte;
    uint16_t word;
  };
  // A byte step is 360/256 degrees and a word step 360/65536. For 359.9 the byte value is about
  // 255.93, which rounds to 256 and wraps to 0, while the word value of about 65517.8 rounds to
  // 65518. NaN and infinity pack to 0.
  const Case cases[] = {
      {0, 0, 0},
      {90, 64, 16384},
      {180, 128, 32768},
      {360, 0, 0},
      {-90, 192, 49152},
      {765, 32, 8192},         // two turns and 45 degrees
      {1.40625f, 1, 256},      // exactly one byte step
      {0.7f, 0, 127},          // under half a byte step rounds down
      {359.9f, 0, 65518},      // rounds up into the next turn for a byte
      {std::nanf(""), 0, 0},
      {std::numeric_limits<float>::infinity(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedAngle::ToByte(c.degrees), c.byte) << c.degrees;
    EXPECT_EQ(PackedAngle::ToUInt16(c.degrees), c.word) << c.degrees;
  }
  EXPECT_FLOAT_EQ(PackedAngle::FromByte(128), 180.0f);
  EXPECT_FLOAT_EQ(PackedAngle::FromByte(255), 358.59375f);
  EXPECT_FLOAT_EQ(PackedAngle::FromUInt16(65535), 359.994507f);
}

TEST(PackedAngleTest, RoundTripErrorIsAtMostHalfAStep) {
  for (float degrees = -720; degrees < 720; degrees += 0.37f) {
    // Measures the shorter way round the circle. 359.9 unpacked as 0 differs by 359.9 on paper but
    // by only 0.1 as an angle.
    auto error = [&](float unpacked) {
      float wrapped = std::fmod(degrees, 360.0f);
      if (wrapped < 0) wrapped += 360;
      float difference = std::fabs(unpacked - wrapped);
      return std::min(difference, 360 - difference);
    };
    // 360/512 is half of a byte step, and the extra 1e-3 absorbs float rounding.
    EXPECT_LE(error(PackedAngle::FromByte(PackedAngle::ToByte(degrees))), 360.0f / 512 + 1e-3f) << degrees;
    EXPECT_LE(error(PackedAngle::FromUInt16(PackedAngle::ToUInt16(degrees))), 360.0f / 131072 + 1e-3f) << degrees;
  }
  ByteWriter out;
  out.WriteAngle8(90);
  out.WriteAngle16(270);
  ByteReader in(out.Bytes());
  EXPECT_FLOAT_EQ(in.ReadAngle8(), 90);
  EXPECT_FLOAT_EQ(in.ReadAngle16(), 270);
}

}  // namespace
}  // namespace engine

// Little-endian byte writer.
#include "platform/serial/ByteWriter.h"

#include <bit>

#include "platform/serial/PackedAngle.h"

namespace engine {

// Appends values to bytes_ low byte first by shifting, so the output does not depend on the host's
// byte order. Floats are written as their bit patterns through the integer writers, and angles are
// packed to integers first.
void ByteWriter::WriteU16(uint16_t value) {
  WriteU8(static_cast<uint8_t>(value));
  WriteU8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::WriteU32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) WriteU8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::WriteU64(uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) WriteU8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::WriteF32(float value) { WriteU32(std::bit_cast<uint32_t>(value)); }

void ByteWriter::WriteF64(double value) { WriteU64(std::bit_cast<uint64_t>(value)); }

void ByteWriter::Write7BitEncoded(uint32_t value) {
  // 300 takes two bytes: 0xAC (its low seven bits plus the continuation bit), then 300 >> 7 = 2 as
  // 0x02.
  while (value >= 0x80) {
    WriteU8(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  WriteU8(static_cast<uint8_t>(value));
}

void ByteWriter::WriteString(std::string_view utf8) {
  // The prefix counts bytes, not characters, so the reader knows exactly how much to take.
  Write7BitEncoded(static_cast<uint32_t>(utf8.size()));
  bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

void ByteWriter::WriteBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::WriteAngle8(float degrees) { WriteU8(PackedAngle::ToByte(degrees)); }

void ByteWriter::WriteAngle16(float degrees) { WriteU16(PackedAngle::ToUInt16(degrees)); }

}  // namespace engine

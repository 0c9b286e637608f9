// Little-endian byte reader.
#include "platform/serial/ByteReader.h"

#include <bit>

#include "platform/serial/PackedAngle.h"

namespace engine {

// Take is the gate for the reads: it checks that enough bytes are left but leaves position_ for
// the caller to advance. Once a check fails, failed_ stays set and later reads give zero or empty,
// so a caller may decode a whole record and test Ok() once at the end. Floats, strings and angles
// are built on the integer and byte reads.
bool ByteReader::Take(size_t count) {
  // Comparing with the bytes left, rather than adding count to position_, keeps a huge count from
  // overflowing.
  if (failed_ || count > bytes_.size() - position_) {
    failed_ = true;
    return false;
  }
  return true;
}

uint8_t ByteReader::ReadU8() {
  if (!Take(1)) return 0;
  return bytes_[position_++];
}

uint16_t ByteReader::ReadU16() {
  if (!Take(2)) return 0;
  uint16_t value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
  position_ += 2;
  return value;
}

uint32_t ByteReader::ReadU32() {
  if (!Take(4)) return 0;
  uint32_t value = 0;
  // Goes from the highest byte down, so bytes 01 02 00 00 give 0x0201, or 513.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[position_ + i];
  position_ += 4;
  return value;
}

uint64_t ByteReader::ReadU64() {
  if (!Take(8)) return 0;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes_[position_ + i];
  position_ += 8;
  return value;
}

float ByteReader::ReadF32() { return std::bit_cast<float>(ReadU32()); }

double ByteReader::ReadF64() { return std::bit_cast<double>(ReadU64()); }

uint32_t ByteReader::Read7BitEncoded() {
  // Five groups of seven bits can reach 35 bits, so the sum needs 64 before the range check.
  uint64_t value = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t byte = ReadU8();
    if (failed_) return 0;
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) {
      if (value > 0x7FFFFFFFu) break;
      return static_cast<uint32_t>(value);
    }
  }
  // Reached when the fifth byte still has its high bit set or the value is too large.
  failed_ = true;
  return 0;
}

std::string ByteReader::ReadString() {
  uint32_t length = Read7BitEncoded();
  std::span<const uint8_t> bytes = ReadBytes(length);
  if (failed_) return {};
  return std::string(bytes.begin(), bytes.end());
}

// The span views the reader's input without copying, so it is valid only while that buffer lives.
std::span<const uint8_t> ByteReader::ReadBytes(size_t count) {
  if (!Take(count)) return {};
  std::span<const uint8_t> bytes = bytes_.subspan(position_, count);
  position_ += count;
  return bytes;
}

float ByteReader::ReadAngle8() { return PackedAngle::FromByte(ReadU8()); }

float ByteReader::ReadAngle16() { return PackedAngle::FromUInt16(ReadU16()); }

}  // namespace engine

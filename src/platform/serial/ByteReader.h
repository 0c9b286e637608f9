// Little-endian byte reader that fails soft: past the end every read returns zero and sets a sticky flag.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t ReadU8();
  int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
  /// Any non-zero byte reads as true, as .NET's BinaryReader does.
  bool ReadBool() { return ReadU8() != 0; }
  uint16_t ReadU16();
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  uint64_t ReadU64();
  int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
  float ReadF32();
  double ReadF64();
  /// The inverse of ByteWriter::Write7BitEncoded; more than five bytes, or a value past INT32_MAX, fails.
  uint32_t Read7BitEncoded();
  /// A 7-bit-length-prefixed UTF-8 string; a length beyond the bytes left fails and returns "".
  std::string ReadString();
  /// The next count bytes, or an empty span (and the failed flag) when fewer are left.
  std::span<const uint8_t> ReadBytes(size_t count);
  float ReadAngle8();
  float ReadAngle16();

  size_t Remaining() const { return failed_ ? 0 : bytes_.size() - position_; }
  size_t Position() const { return position_; }
  bool Ok() const { return !failed_; }
  bool Failed() const { return failed_; }
  /// Marks the data as bad (a caller found a value out of range), so later reads return zero.
  void Fail() { failed_ = true; }

 private:
  bool Take(size_t count);

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace engine

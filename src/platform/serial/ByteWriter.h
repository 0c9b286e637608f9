// Little-endian byte writer for files and packets, with .NET BinaryWriter-style strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class ByteWriter {
 public:
  void WriteU8(uint8_t value) { bytes_.push_back(value); }
  void WriteI8(int8_t value) { WriteU8(static_cast<uint8_t>(value)); }
  void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
  void WriteU16(uint16_t value);
  void WriteI16(int16_t value) { WriteU16(static_cast<uint16_t>(value)); }
  void WriteU32(uint32_t value);
  void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
  void WriteU64(uint64_t value);
  void WriteI64(int64_t value) { WriteU64(static_cast<uint64_t>(value)); }
  void WriteF32(float value);
  void WriteF64(double value);
  /// Seven bits per byte, low bits first, high bit set while more bytes follow (1 to 5 bytes).
  void Write7BitEncoded(uint32_t value);
  /// UTF-8 bytes after their count as a 7-bit-encoded length, as .NET's BinaryWriter writes strings.
  void WriteString(std::string_view utf8);
  void WriteBytes(std::span<const uint8_t> bytes);
  /// An angle in degrees packed into one byte or two (see PackedAngle).
  void WriteAngle8(float degrees);
  void WriteAngle16(float degrees);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace engine

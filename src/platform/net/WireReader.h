// Fail-soft little-endian reader for packets from peers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine::wire {

/// Reads little-endian fields from a byte span. Reading past the end, or a length above the
/// caller's cap, marks the reader failed; from then on every read returns zero or empty, so a
/// decoder can read a whole message and check Ok() once before it acts on anything.
class WireReader {
 public:
  explicit WireReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32();
  double F64();
  /// A finite F32 (NaN and infinities fail the reader).
  float FiniteF32();
  /// A finite F64.
  double FiniteF64();
  uint32_t VarU32();
  /// A length prefix that must not exceed maxLength nor the bytes left.
  uint32_t Length(uint32_t maxLength);
  std::string Str(uint32_t maxLength);
  std::span<const uint8_t> Bytes(uint32_t maxLength);
  std::span<const uint8_t> Raw(size_t count);

  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == data_.size(); }
  size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  size_t Position() const { return pos_; }
  void Fail() { ok_ = false; }

 private:
  bool Need(size_t count);

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace engine::wire

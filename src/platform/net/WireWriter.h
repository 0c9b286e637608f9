// Little-endian writer for the room protocol's packets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::wire {

/// Appends little-endian fields to a byte buffer it does not own.
class WireWriter {
 public:
  explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void F32(float v);
  void F64(double v);
  /// Unsigned LEB128, at most five bytes.
  void VarU32(uint32_t v);
  /// Length-prefixed (VarU32) UTF-8 text.
  void Str(std::string_view s);
  /// Length-prefixed (VarU32) bytes.
  void Bytes(std::span<const uint8_t> b);
  /// Raw bytes with no length.
  void Raw(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

  size_t Size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace engine::wire

// Little-endian writer for the room protocol's packets.
#include "platform/net/WireWriter.h"

#include <bit>

namespace engine::wire {

// Appends each value low byte first to the caller's buffer, so the bytes are the same on any host.
// Floats travel as their bit patterns through the integer writers, and text and byte runs get a
// VarU32 length first.
void WireWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void WireWriter::U32(uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(v >> shift));
}

void WireWriter::U64(uint64_t v) {
  for (int shift = 0; shift < 64; shift += 8) out_.push_back(static_cast<uint8_t>(v >> shift));
}

void WireWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }

void WireWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

// Seven bits go out per byte, lowest group first, with the top bit meaning more follow: 300
// becomes AC 02, and 0 still takes one byte.
void WireWriter::VarU32(uint32_t v) {
  while (v >= 0x80) {
    out_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<uint8_t>(v));
}

void WireWriter::Str(std::string_view s) {
  VarU32(static_cast<uint32_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void WireWriter::Bytes(std::span<const uint8_t> b) {
  VarU32(static_cast<uint32_t>(b.size()));
  Raw(b);
}

}  // namespace engine::wire

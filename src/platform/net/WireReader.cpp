// Fail-soft little-endian reader for packets from peers.
#include "platform/net/WireReader.h"

#include <bit>
#include <cmath>

namespace engine::wire {

// Bounds-checks the primitive and raw reads against the bytes left and latches the first failure
// in ok_. Later reads then return zero or empty without moving pos_, so a caller can read a whole
// message and test for failure once at the end. Subtracting pos_ from the size, rather than adding
// count to pos_, keeps a huge count from wrapping past the check.
bool WireReader::Need(size_t count) {
  if (!ok_ || data_.size() - pos_ < count) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t WireReader::U8() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

uint16_t WireReader::U16() {
  if (!Need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t WireReader::U32() {
  if (!Need(4)) return 0;
  uint32_t v = 0;
  // Starts at the highest byte, so 01 02 00 00 gives 0x0201 = 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<size_t>(i)];
  pos_ += 4;
  return v;
}

uint64_t WireReader::U64() {
  if (!Need(8)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<size_t>(i)];
  pos_ += 8;
  return v;
}

float WireReader::F32() { return std::bit_cast<float>(U32()); }

double WireReader::F64() { return std::bit_cast<double>(U64()); }

float WireReader::FiniteF32() {
  float v = F32();
  // NaN or infinity fails the whole read, not just this field.
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0f;
  }
  return v;
}

double WireReader::FiniteF64() {
  double v = F64();
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0;
  }
  return v;
}

// Takes seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300.
uint32_t WireReader::VarU32() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t byte = U8();
    // A failed U8 returns 0, which would otherwise pass for a final byte.
    if (!ok_) return 0;
    // The fifth byte may carry only the top four bits of a 32-bit value.
    if (i == 4 && byte > 0x0F) break;
    value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  ok_ = false;
  return 0;
}

uint32_t WireReader::Length(uint32_t maxLength) {
  uint32_t length = VarU32();
  // Checking the bytes left here keeps a forged length from causing a large allocation in Str,
  // which copies without calling Need.
  if (!ok_ || length > maxLength || length > data_.size() - pos_) {
    ok_ = false;
    return 0;
  }
  return length;
}

std::string WireReader::Str(uint32_t maxLength) {
  uint32_t length = Length(maxLength);
  if (!ok_) return {};
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
  pos_ += length;
  return s;
}

std::span<const uint8_t> WireReader::Bytes(uint32_t maxLength) {
  uint32_t length = Length(maxLength);
  if (!ok_) return {};
  return Raw(length);
}

std::span<const uint8_t> WireReader::Raw(size_t count) {
  if (!Need(count)) return {};
  // The span aliases the packet, so it must not outlive that buffer.
  auto span = data_.subspan(pos_, count);
  pos_ += count;
  return span;
}

}  // namespace engine::wire

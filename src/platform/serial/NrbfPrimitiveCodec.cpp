// Chars and decimals in MS-NRBF streams.
#include "platform/serial/NrbfPrimitiveCodec.h"

namespace engine {

namespace {

constexpr size_t kMaxDecimalText = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Follows the text left to right: "-12.50" skips the minus, counts two digits, passes the point
// and counts two more. A point needs digits on both sides, so "5." and ".5" fail, as do "+1" and
// "1e5".
bool NrbfPrimitiveCodec::IsDecimalText(std::string_view text) {
  if (text.empty() || text.size() > kMaxDecimalText) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i++] != '.') return false;
  size_t fraction = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++fraction;
  return fraction > 0 && i == text.size();
}

// Encodes by range: 0x20AC takes the last branch and becomes E2 82 AC. A surrogate half returns
// false before a byte is written.
bool NrbfPrimitiveCodec::WriteChar(ByteWriter& out, char16_t value) {
  if (value < 0x80) {
    out.WriteU8(static_cast<uint8_t>(value));
  } else if (value < 0x800) {
    out.WriteU8(static_cast<uint8_t>(0xC0 | (value >> 6)));
    out.WriteU8(static_cast<uint8_t>(0x80 | (value & 0x3F)));
  } else if (value >= 0xD800 && value <= 0xDFFF) {
    return false;
  } else {
    out.WriteU8(static_cast<uint8_t>(0xE0 | (value >> 12)));
    out.WriteU8(static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F)));
    out.WriteU8(static_cast<uint8_t>(0x80 | (value & 0x3F)));
  }
  return true;
}

// The lead byte sets how many continuation bytes follow, and each adds six bits to the code. Leads
// 0xC0 and 0xC1 are refused because they could only spell values below 0x80, which take one byte.
// On failure value stays 0 and the reader is marked failed.
bool NrbfPrimitiveCodec::ReadChar(ByteReader& in, char16_t& value) {
  value = 0;
  uint8_t lead = in.ReadU8();
  if (in.Failed()) return false;
  int more = 0;
  uint32_t code = 0;
  if (lead < 0x80) {
    code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else {
    in.Fail();
    return false;
  }
  for (int i = 0; i < more; ++i) {
    uint8_t next = in.ReadU8();
    if (in.Failed() || (next & 0xC0) != 0x80) {
      in.Fail();
      return false;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Three bytes must not spell what fits in two, nor a surrogate half.
  if ((more == 2 && code < 0x800) || (code >= 0xD800 && code <= 0xDFFF)) {
    in.Fail();
    return false;
  }
  value = static_cast<char16_t>(code);
  return true;
}

}  // namespace engine

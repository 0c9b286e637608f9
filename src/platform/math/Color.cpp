// Color: conversions between float, byte, HSV and hex forms.
#include "platform/math/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Converts colours between float channels, bytes, HSV and hex text, without shared state.
// Float-to-byte conversions go through ToByte, so hex text and Color32 clamp and round alike.
// FromHex reads back what ToHex and ToHexRGBA write, to byte precision.
float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(std::lround(Clamp01(f) * 255.0f)); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHexByte(std::string& out, std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[value >> 4];
  out += kDigits[value & 0x0F];
}

}  // namespace

Color Color::LerpUnclamped(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
  return LerpUnclamped(from, to, Clamp01(t));
}

float Color::maxColorComponent() const {
  return std::max({r, g, b});
}

void Color::RGBToHSV(const Color& color, float& h, float& s, float& v) {
  const float max = std::max({color.r, color.g, color.b});
  const float min = std::min({color.r, color.g, color.b});
  const float range = max - min;
  v = max;
  // Black has no saturation, and the test avoids dividing by zero.
  s = max > 0.0f ? range / max : 0.0f;
  if (range <= 0.0f) {
    h = 0.0f;
    return;
  }
  // Hue in sixths of the wheel: red at 0, green at 2, blue at 4.
  float sixths = 0.0f;
  // Exact comparison works because max is a copy of one channel. On a tie the earlier branch wins:
  // yellow (1, 1, 0) takes the red branch and gets 1 sixth.
  if (max == color.r) {
    sixths = (color.g - color.b) / range;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5, which becomes 5.5.
    if (sixths < 0.0f) sixths += 6.0f;
  } else if (max == color.g) {
    sixths = 2.0f + (color.b - color.r) / range;
  } else {
    sixths = 4.0f + (color.r - color.g) / range;
  }
  h = sixths / 6.0f;
  // A tiny negative value plus 6 can round to exactly 6, which is red again.
  if (h >= 1.0f) h = 0.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
  if (s <= 0.0f) return {v, v, v, 1.0f};
  // Subtracting the floor wraps any hue into one turn, so -0.25 acts as 0.75.
  float sixths = (h - std::floor(h)) * 6.0f;
  if (sixths >= 6.0f) sixths = 0.0f;
  // The sector picks which channel is full and which is lowest; the fraction moves the third. Hue
  // 0.25 with s = v = 1 gives 1.5 sixths: sector 1, q = 0.5, colour (0.5, 1, 0).
  const int sector = static_cast<int>(sixths);
  const float fraction = sixths - static_cast<float>(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * fraction);
  const float t = v * (1.0f - s * (1.0f - fraction));
  switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

bool Color::FromHex(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  const std::size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int digits[8] = {};
  // Every digit is checked before `out` is written, which keeps it unchanged on failure.
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return false;
  }
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // With 3 or 4 digits each one is a channel, so "F80" reads as FF, 88, 00. Alpha stays 1 when the
  // text has none.
  const bool shortForm = n <= 4;
  const std::size_t count = shortForm ? n : n / 2;
  for (std::size_t c = 0; c < count; ++c) {
    // A short-form digit d stands for the byte 0xdd.
    const int value = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
    channels[c] = static_cast<float>(value) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::string Color::ToHex(const Color& color) {
  std::string out;
  out.reserve(6);
  AppendHexByte(out, ToByte(color.r));
  AppendHexByte(out, ToByte(color.g));
  AppendHexByte(out, ToByte(color.b));
  return out;
}

std::string Color::ToHexRGBA(const Color& color) {
  std::string out = ToHex(color);
  AppendHexByte(out, ToByte(color.a));
  return out;
}

Color32 Color::ToColor32() const {
  return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

Color Color::FromColor32(const Color32& color) {
  return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

}  // namespace engine

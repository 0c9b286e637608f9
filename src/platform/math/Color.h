// Color: linear RGBA in floats (0..1), with byte colours, HSV and hex text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Color32;

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;  // Color{r, g, b} is opaque

  static const Color white;
  static const Color black;
  static const Color red;
  static const Color green;
  static const Color blue;
  static const Color yellow;  ///< the warm yellow (1, 0.92, 0.016) designers expect
  static const Color cyan;
  static const Color magenta;
  static const Color gray;
  static const Color grey;
  static const Color clear;  ///< transparent black

  static Color Lerp(const Color& from, const Color& to, float t);  ///< t clamped
  static Color LerpUnclamped(const Color& from, const Color& to, float t);

  /// Hue, saturation and value, each in [0, 1]; hue 0 for greys.
  static void RGBToHSV(const Color& color, float& h, float& s, float& v);
  /// Opaque colour from hue, saturation and value in [0, 1] (hue 1 wraps to red).
  static Color HSVToRGB(float h, float s, float v);

  /// Parses "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (the '#' may be left out; digits in
  /// either case). On failure returns false and leaves `out` unchanged.
  static bool FromHex(std::string_view text, Color& out);
  /// "RRGGBB" in upper case, no '#', components clamped and rounded to bytes.
  static std::string ToHex(const Color& color);
  /// "RRGGBBAA" in upper case, no '#'.
  static std::string ToHexRGBA(const Color& color);

  Color32 ToColor32() const;
  static Color FromColor32(const Color32& color);

  /// Same colour with another alpha.
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const;

  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  Color operator/(float f) const { return {r / f, g / f, b / f, a / f}; }
  /// Exact, component by component.
  bool operator==(const Color&) const = default;
};

inline Color operator*(float f, const Color& c) { return c * f; }

/// Colour in bytes, 0..255 per channel.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  bool operator==(const Color32&) const = default;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine

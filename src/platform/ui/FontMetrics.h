// FontMetrics: glyph advances and line sizes, used by text layout, preferred sizes and best fit.
//
// The default is a fixed-pitch estimate (advance 0.6 x size, roughly DejaVu Sans's line
// proportions) so headless runs lay text out without fonts. A window backend installs the real
// metrics of its fonts with SetCurrent, and the layout then breaks lines exactly as it draws.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class FontMetrics {
 public:
  static constexpr float kDefaultAdvance = 0.6f;
  static constexpr float kDefaultLineHeight = 1.17f;
  static constexpr float kDefaultAscent = 0.93f;

  virtual ~FontMetrics() = default;
  /// Horizontal advance of one code point at `size` (canvas units).
  virtual float Advance(std::string_view font, float size, char32_t codepoint, bool bold) const;
  /// Distance between baselines at line spacing 1.
  virtual float LineHeight(std::string_view font, float size) const;
  /// From the top of a line to its baseline.
  virtual float Ascent(std::string_view font, float size) const;

  static const FontMetrics& Current();
  /// Installs metrics (null restores the default); every text measures again.
  static void SetCurrent(std::shared_ptr<const FontMetrics> metrics);
  /// Changes whenever the metrics are replaced (cached layouts compare it).
  static uint64_t generation();
};

}  // namespace engine

// TextLayout: breaks runs into lines inside a rectangle and places them by the alignment.
//
// Lines break at explicit newlines and, when wrapping, after the last space that fits; a word
// longer than the whole width breaks between letters. Spaces at a wrap are dropped. Each line
// is as tall as its largest run's line height times the line spacing. With truncation, lines
// that do not fit entirely in the rectangle's height are left out.
#pragma once
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

struct TextSettings {
  std::string font;
  float fontSize = 14.0f;  ///< for empty lines
  float lineSpacing = 1.0f;
  ETextAnchor alignment = ETextAnchor::UpperLeft;
  bool wrap = true;
  bool truncate = true;
};

struct TextLine {
  std::vector<TextRun> runs;
  Vector2 origin{0.0f, 0.0f};  ///< the baseline's left end, in the rectangle's space
  float width = 0.0f;
  float height = 0.0f;         ///< line advance (line height x spacing)
  float ascent = 0.0f;
};

struct TextLayoutResult {
  std::vector<TextLine> lines;
  float width = 0.0f;          ///< widest line
  float height = 0.0f;         ///< all lines, truncated ones included
  bool brokeWord = false;      ///< a word was split between letters to fit
  bool truncated = false;      ///< some lines did not fit the height
};

class TextLayout {
 public:
  /// An inline sprite is a square as wide as its run's size.
  static constexpr float kSpriteAdvance = 1.0f;

  static TextLayoutResult Build(const std::vector<TextRun>& runs, const TextSettings& settings, const Rect& rect,
                                const FontMetrics& metrics);
};

}  // namespace engine

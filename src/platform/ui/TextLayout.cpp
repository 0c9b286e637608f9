// TextLayout: line breaking and placement.
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/Utf8.h"

namespace engine {

namespace {

// Turns styled runs into placed lines in several passes. Shape flattens the runs into one list of
// glyphs that remember their run and byte range, so line breaking only has to look at widths.
// BreakLines cuts that list into half-open spans, and MakeLine rebuilds runs from each span and
// measures it. Build drives these steps, drops lines that do not fit when truncating, and places
// the rest last, because vertical alignment depends on the height that remains.
struct Glyph {
  size_t run;
  size_t byteStart;
  size_t byteLength;
  float advance;
  bool space;
  bool newline;
};

struct LineSpan {
  size_t begin;
  size_t end;  // exclusive
};

std::vector<Glyph> Shape(const std::vector<TextRun>& runs, const TextSettings& s, const FontMetrics& m) {
  std::vector<Glyph> glyphs;
  for (size_t r = 0; r < runs.size(); ++r) {
    const TextRun& run = runs[r];
    if (run.sprite >= 0) {
      // A sprite is one glyph without bytes, and wraps like a letter.
      glyphs.push_back({r, 0, 0, run.size * TextLayout::kSpriteAdvance, false, false});
      continue;
    }
    for (size_t offset = 0; offset < run.text.size();) {
      size_t start = offset;
      char32_t cp = Utf8::Next(run.text, offset);
      bool newline = cp == U'\n';
      float advance = newline ? 0.0f : m.Advance(s.font, run.size, cp, run.bold);
      glyphs.push_back({r, start, offset - start, advance, cp == U' ' || cp == U'\t', newline});
    }
  }
  return glyphs;
}

// Greedy line filling; a line ends at a newline or where the next glyph would overflow.
std::vector<LineSpan> BreakLines(const std::vector<Glyph>& glyphs, bool wrap, float maxWidth, bool& brokeWord) {
  constexpr float kSlack = 1e-3f;
  std::vector<LineSpan> lines;
  size_t begin = 0;
  // SIZE_MAX means the current line has no space to break at yet.
  size_t lastSpace = SIZE_MAX;
  float width = 0.0f;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.newline) {
      lines.push_back({begin, i});
      begin = i + 1;
      width = 0.0f;
      lastSpace = SIZE_MAX;
      continue;
    }
    // A space never starts a wrap; it may hang over the edge. Requiring i > begin gives each
    // wrapped line at least one glyph, even if that glyph is wider than the rectangle.
    if (wrap && !g.space && i > begin && width + g.advance > maxWidth + kSlack) {
      if (lastSpace != SIZE_MAX) {
        lines.push_back({begin, lastSpace});
        begin = lastSpace + 1;
        width = 0.0f;
        // Letters after the space move down, so their width is counted again. With width 50 and
        // glyphs of 10, "aaa bbb" breaks at the second b: the first line is "aaa" and the next
        // starts at 10.
        for (size_t j = begin; j < i; ++j) width += glyphs[j].advance;
      } else {
        lines.push_back({begin, i});
        brokeWord = true;
        begin = i;
        width = 0.0f;
      }
      lastSpace = SIZE_MAX;
    }
    if (g.space) lastSpace = i;
    width += g.advance;
  }
  // Text ending in a newline gets an empty last line; no glyphs at all give no lines.
  if (!glyphs.empty()) lines.push_back({begin, glyphs.size()});
  return lines;
}

TextLine MakeLine(const std::vector<TextRun>& runs, const std::vector<Glyph>& glyphs, LineSpan span,
                  const TextSettings& s, const FontMetrics& m) {
  TextLine line;
  // Trailing spaces take no room at the end of a line.
  size_t visibleEnd = span.end;
  while (visibleEnd > span.begin && glyphs[visibleEnd - 1].space) --visibleEnd;
  float lineHeight = 0.0f;
  float ascent = 0.0f;
  for (size_t i = span.begin; i < span.end; ++i) {
    const Glyph& g = glyphs[i];
    const TextRun& run = runs[g.run];
    // Trailing spaces stay in the runs and count for the height, but not for the width that
    // alignment uses.
    if (i < visibleEnd) line.width += g.advance;
    lineHeight = std::max(lineHeight, m.LineHeight(s.font, run.size));
    ascent = std::max(ascent, m.Ascent(s.font, run.size));
    // Neighbouring glyphs of one run are joined into one fragment; sprites always stand alone.
    bool continues = i > span.begin && glyphs[i - 1].run == g.run && run.sprite < 0 && !line.runs.empty();
    if (continues) {
      line.runs.back().text.append(run.text, g.byteStart, g.byteLength);
      continue;
    }
    TextRun fragment = run;
    fragment.text = run.sprite >= 0 ? std::string() : run.text.substr(g.byteStart, g.byteLength);
    line.runs.push_back(std::move(fragment));
  }
  // An empty line has no run to measure, so the settings' font size gives its height.
  if (span.begin == span.end) {
    lineHeight = m.LineHeight(s.font, s.fontSize);
    ascent = m.Ascent(s.font, s.fontSize);
  }
  line.height = lineHeight * s.lineSpacing;
  line.ascent = ascent;
  return line;
}

}  // namespace

TextLayoutResult TextLayout::Build(const std::vector<TextRun>& runs, const TextSettings& s, const Rect& rect,
                                   const FontMetrics& m) {
  TextLayoutResult result;
  std::vector<Glyph> glyphs = Shape(runs, s, m);
  std::vector<LineSpan> spans = BreakLines(glyphs, s.wrap, rect.width, result.brokeWord);
  for (LineSpan span : spans) {
    TextLine line = MakeLine(runs, glyphs, span, s, m);
    result.width = std::max(result.width, line.width);
    // Summed before truncation, so callers can see the full height needed.
    result.height += line.height;
    result.lines.push_back(std::move(line));
  }
  if (s.truncate) {
    float used = 0.0f;
    size_t keep = 0;
    while (keep < result.lines.size() && used + result.lines[keep].height <= rect.height + 1e-3f) used += result.lines[keep++].height;
    // Only whole lines are kept: three lines of 20 in a height of 50 leave two.
    result.truncated = keep < result.lines.size();
    result.lines.resize(keep);
  }
  float shown = 0.0f;
  for (const TextLine& line : result.lines) shown += line.height;
  // The y axis points up. With height 50 and 40 shown, middle alignment starts 5 below the top
  // edge.
  float top = rect.yMax() - (rect.height - shown) * VerticalFractionFromTop(s.alignment);
  float alignX = HorizontalFraction(s.alignment);
  for (TextLine& line : result.lines) {
    line.origin = {rect.xMin() + (rect.width - line.width) * alignX, top - line.ascent};
    top -= line.height;
  }
  return result;
}

}  // namespace engine

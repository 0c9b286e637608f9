// Text: runs, cached layouts, preferred sizes, best fit and the drawn lines.
#include "platform/ui/Text.h"

#include <algorithm>
#include <limits>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UITraversal.h"

namespace engine {

// The dark grey labels start with, as designers expect.
Text::Text() { color = {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }

// The label's colour, size and style become the starting style of the runs, so later steps must
// not apply the label's colour a second time.
std::vector<TextRun> Text::Runs(int size) const {
  TextStyle style;
  style.color = color;
  style.size = static_cast<float>(size);
  style.bold = fontStyle == EFontStyle::Bold || fontStyle == EFontStyle::BoldAndItalic;
  style.italic = fontStyle == EFontStyle::Italic || fontStyle == EFontStyle::BoldAndItalic;
  return supportRichText ? RichText::Parse(text, style) : RichText::Plain(text, style);
}

std::string Text::plainText() const { return RichText::Join(Runs()); }

// Holds what the layout depends on, and a cached result is reused only when all of it is equal. A
// new field that affects the layout has to be added here. The colour counts because the cached
// runs carry it; spriteAsset is left out because it is only copied to the draw item.
Text::Key Text::MakeKey(const Rect& rect) const {
  return {text, font, fontSize, fontStyle, lineSpacing, alignment, supportRichText, horizontalOverflow, verticalOverflow,
          resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, color, rect, FontMetrics::generation()};
}

TextSettings Text::Settings(int size) const {
  TextSettings s;
  s.font = font;
  s.fontSize = static_cast<float>(size);
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == EHorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == EVerticalWrapMode::Truncate;
  return s;
}

int Text::BestFitSize(const Rect& rect) const {
  // Sizes start at 1 or more, and limits in the wrong order collapse to the smaller one: 40 and 10
  // leave only 10 to try.
  int low = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
  int high = std::max(low, resizeTextMaxSize);
  const FontMetrics& metrics = FontMetrics::Current();
  auto fits = [&](int size) {
    TextSettings s = Settings(size);
    s.truncate = false;
    TextLayoutResult r = TextLayout::Build(Runs(size), s, rect, metrics);
    // The small tolerance absorbs float rounding. When wrapping, the width is not compared; a
    // split word counts as not fitting instead.
    return r.height <= rect.height + 1e-3f && !r.brokeWord && (s.wrap || r.width <= rect.width + 1e-3f);
  };
  // The smallest size is the answer even when it does not fit. Past this point low is known to
  // fit, which the bisection relies on.
  if (!fits(low)) return low;
  // Fitting is monotonic in the size, so bisect for the largest that fits.
  while (low < high) {
    // Rounds up so that low = mid makes progress: for 10 and 11 it tries 11, where rounding down
    // would try 10 forever.
    int mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// Only the latest layout is kept, so the returned reference holds until a call with a different
// key replaces it.
const TextLayoutResult& Text::LayoutIn(const Rect& rect) const {
  Key key = MakeKey(rect);
  if (layoutCache_ && layoutCache_->key == key) return layoutCache_->result;
  int size = resizeTextForBestFit ? BestFitSize(rect) : fontSize;
  TextLayoutResult result = TextLayout::Build(Runs(size), Settings(size), rect, FontMetrics::Current());
  layoutCache_ = LayoutCache{std::move(key), std::move(result), size};
  return layoutCache_->result;
}

const TextLayoutResult& Text::layout() const { return LayoutIn(rectTransform()->rect()); }

int Text::fontSizeUsed() const {
  // Called for its effect: it fills layoutCache_, which the next line reads.
  layout();
  return layoutCache_->size;
}

float Text::preferredWidth() const {
  // The unwrapped width does not depend on the rectangle, so an empty one stands in the key and
  // resizing keeps the cache.
  Key key = MakeKey({});
  if (widthCache_ && widthCache_->key == key) return widthCache_->value;
  TextSettings s = Settings(fontSize);
  s.wrap = false;
  s.truncate = false;
  float width = TextLayout::Build(Runs(), s, {}, FontMetrics::Current()).width;
  widthCache_ = SizeCache{std::move(key), width};
  return width;
}

float Text::preferredHeight() const {
  Rect rect = rectTransform()->rect();
  // Only the width affects wrapping, so a change of position or height alone does not measure
  // again.
  Key key = MakeKey({0.0f, 0.0f, rect.width, 0.0f});
  if (heightCache_ && heightCache_->key == key) return heightCache_->value;
  TextSettings s = Settings(fontSize);
  s.truncate = false;
  float height = TextLayout::Build(Runs(), s, rect, FontMetrics::Current()).height;
  heightCache_ = SizeCache{std::move(key), height};
  return height;
}

void Text::PopulateDrawList(const UINode& node, UIDrawList& list) const {
  Color tint = canvasColor();
  tint.a *= node.group.alpha;
  Color base = color * tint;
  if (base.a <= 0.0f) return;
  // This also brings layoutCache_ up to date; its size is read further down.
  const TextLayoutResult& laid = LayoutIn(node.localRect);
  if (laid.lines.empty()) return;

  float scaleX = UIGeometry::AxisScale(node.matrix, 0);
  float scaleY = UIGeometry::AxisScale(node.matrix, 1);
  UIDrawItem item = UIDrawList::ItemFor(node, EDrawItemKind::Text);
  UIText& t = item.text;
  t.text = RichText::Join(Runs(layoutCache_->size));
  t.font = font;
  t.fontSize = static_cast<float>(layoutCache_->size) * scaleY;
  t.color = base;
  t.alignment = alignment;
  t.spriteAsset = spriteAsset;
  UIGeometry::ScreenCorners(node.matrix, node.localRect, t.corners);
  Vector2 origin = UIGeometry::ToScreen(node.matrix, {0.0f, 0.0f});
  // Screen directions of the local axes, taken from transformed unit steps, so the text follows
  // the element's rotation.
  t.right = Vec2::Normalized(UIGeometry::ToScreen(node.matrix, {1.0f, 0.0f}) - origin);
  t.up = Vec2::Normalized(UIGeometry::ToScreen(node.matrix, {0.0f, 1.0f}) - origin);
  for (const TextLine& line : laid.lines) {
    UITextLine out;
    out.origin = UIGeometry::ToScreen(node.matrix, line.origin);
    out.width = line.width * scaleX;
    // Copied by value, because the scaling and tinting below must not reach the cached layout.
    for (TextRun run : line.runs) {
      // Multiplied by tint, not base: the run started from the label's colour, which base already
      // contains.
      run.color = run.color * tint;
      run.size *= scaleY;
      out.runs.push_back(std::move(run));
    }
    t.lines.push_back(std::move(out));
  }
  list.Add(std::move(item), UIGeometry::ScreenBounds(node.matrix, node.localRect));
}

}  // namespace engine

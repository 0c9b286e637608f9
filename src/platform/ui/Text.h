// Text: a label, plain or with rich-text tags, laid out in the element's rectangle.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/TextLayout.h"

namespace engine {

enum class EFontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class EHorizontalWrapMode { Wrap, Overflow };
enum class EVerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
  ENGINE_COMPONENT(Text)
 public:
  Text();

  std::string text;
  /// Font family name for the backend; the layout measures with FontMetrics::Current().
  std::string font = "DejaVuSans";
  int fontSize = 14;
  EFontStyle fontStyle = EFontStyle::Normal;
  float lineSpacing = 1.0f;
  ETextAnchor alignment = ETextAnchor::UpperLeft;
  bool supportRichText = true;
  EHorizontalWrapMode horizontalOverflow = EHorizontalWrapMode::Wrap;
  EVerticalWrapMode verticalOverflow = EVerticalWrapMode::Truncate;
  /// Picks the largest size in [min, max] at which the text fits without splitting words.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  /// The sprite sheet that <sprite=N> indexes into (empty: the backend's default sheet).
  std::string spriteAsset;

  /// The runs at `size` (the text's own size by default), tags parsed when rich text is on.
  std::vector<TextRun> Runs() const { return Runs(fontSize); }
  std::vector<TextRun> Runs(int size) const;
  /// The text without its tags.
  std::string plainText() const;
  /// The size drawn: fontSize, or the best fit's choice.
  int fontSizeUsed() const;
  /// Lines in the current rectangle.
  const TextLayoutResult& layout() const;
  /// Lines in `rect` (cached: asking again with nothing changed costs nothing).
  const TextLayoutResult& LayoutIn(const Rect& rect) const;

  /// Unwrapped width of the widest line.
  float preferredWidth() const override;
  /// Height when wrapped at the current width.
  float preferredHeight() const override;

  void PopulateDrawList(const UINode& node, UIDrawList& list) const override;

 private:
  struct Key {
    std::string text;
    std::string font;
    int fontSize;
    EFontStyle fontStyle;
    float lineSpacing;
    ETextAnchor alignment;
    bool richText;
    EHorizontalWrapMode horizontal;
    EVerticalWrapMode vertical;
    bool bestFit;
    int minSize;
    int maxSize;
    Color color;
    Rect rect;
    uint64_t metrics;
    bool operator==(const Key&) const = default;
  };
  struct LayoutCache {
    Key key;
    TextLayoutResult result;
    int size;
  };
  struct SizeCache {
    Key key;
    float value;
  };

  Key MakeKey(const Rect& rect) const;
  TextSettings Settings(int size) const;
  int BestFitSize(const Rect& rect) const;

  mutable std::optional<LayoutCache> layoutCache_;
  mutable std::optional<SizeCache> widthCache_;
  mutable std::optional<SizeCache> heightCache_;
};

}  // namespace engine

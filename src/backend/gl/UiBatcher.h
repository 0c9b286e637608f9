// UiBatcher: turns the interface's draw list into triangles, grouped into draw batches.
//
// Images become one quad (simple), nine (sliced) or a fan (radial fills); texts become one quad
// per glyph from the font atlas and one per inline sprite from the text's sprite sheet. Items
// keep their order; consecutive items with the same texture and clip share a batch.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/ui/UIDrawList.h"

namespace backend {

class FontLibrary;
class SpriteSheet;

struct UiVertex {
  engine::Vector2 position;  ///< screen pixels, origin bottom-left
  engine::Vector2 uv;
  engine::Color color;
};

struct UiBatch {
  /// A texture name; "" is plain colour and kGlyphTexture the font atlas.
  std::string texture;
  bool clipped = false;
  engine::Rect clipRect;
  uint32_t first = 0;  ///< first index
  uint32_t count = 0;  ///< indices
};

class UiBatcher {
 public:
  static constexpr const char* kGlyphTexture = "#glyphs";

  /// Sprite sheets by name ("" for the default one); may give null.
  using SheetLookup = std::function<const SpriteSheet*(const std::string&)>;

  UiBatcher(FontLibrary& fonts, SheetLookup sheets) : fonts_(fonts), sheets_(std::move(sheets)) {}

  void Build(const engine::UIDrawList& list);

  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;

 private:
  void AddQuad(const engine::UIDrawItem& item);
  void AddSliced(const engine::UIDrawItem& item);
  void AddRadial(const engine::UIDrawItem& item);
  void AddText(const engine::UIDrawItem& item);
  /// A quad from four screen corners (bottom-left, top-left, top-right, bottom-right) and a uv rect.
  void PushQuad(const engine::Vector2 corners[4], const engine::Rect& uv, const engine::Color& color);
  void Begin(const engine::UIDrawItem& item, const std::string& texture);

  FontLibrary& fonts_;
  SheetLookup sheets_;
};

}  // namespace backend

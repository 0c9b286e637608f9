// FontLibrary: the interface's TrueType fonts (DejaVu by default) through FreeType: advances and
// line sizes for layout, and glyphs rasterised into one coverage atlas for drawing.
//
// A family name is found as <assets>/fonts/<Family>.ttf, then in the system's DejaVu folder;
// bold uses <Family>-Bold.ttf. Unknown families and code points a face lacks fall back to
// DejaVuSans. Advances are the fonts' own (unhinted), scaled linearly with the size, so layout
// measures exactly what is drawn. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/ui/FontMetrics.h"

namespace backend {

struct GlyphInfo {
  bool valid = false;
  int atlasX = 0, atlasY = 0;  ///< top-left of the glyph's pixels in the atlas (rows from the top)
  int width = 0, height = 0;   ///< pixels
  int left = 0;                ///< from the pen to the bitmap's left edge
  int top = 0;                 ///< from the baseline up to the bitmap's top edge
  int pixelSize = 0;           ///< the size it was rasterised at
};

class FontLibrary {
 public:
  static constexpr int kAtlasSize = 2048;
  static constexpr const char* kFallbackFamily = "DejaVuSans";

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// False when FreeType or the fallback font is missing (text then draws nothing).
  bool ok() const { return ok_; }
  /// Folders searched for <Family>.ttf, first to last.
  static std::vector<std::string> FontFolders();

  // [SECTION] Metrics (canvas units or pixels alike: they scale with `size`)
  float Advance(std::string_view family, float size, char32_t codepoint, bool bold);
  float LineHeight(std::string_view family, float size);
  float Ascent(std::string_view family, float size);
  /// True when the family (or the fallback) has a glyph for the code point.
  bool HasGlyph(std::string_view family, char32_t codepoint, bool bold);

  // [SECTION] Glyphs
  /// The glyph at a whole pixel size (4..256), rasterised into the atlas on first use. Invalid
  /// for a glyph with no pixels (a space) or when the atlas is full.
  const GlyphInfo& Glyph(std::string_view family, int pixelSize, char32_t codepoint, bool bold);
  /// Coverage bytes, kAtlasSize x kAtlasSize, rows from the top.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  /// Goes up whenever atlas pixels change (the renderer uploads again).
  uint64_t atlasVersion() const { return atlasVersion_; }
  /// The rows changed since the last call, [top, bottom); false when none did.
  bool TakeDirtyRows(int& top, int& bottom);
  /// Empties the atlas when it is filling up; glyphs are rasterised again as they are asked for.
  /// Call between frames. True when it emptied it.
  bool TrimAtlas(float fullShare = 0.7f);

  /// The metrics the interface lays text out with, backed by this library.
  std::shared_ptr<const engine::FontMetrics> Metrics();

 private:
  struct Face;
  Face* FaceFor(std::string_view family, bool bold);
  Face* FaceWithGlyph(std::string_view family, char32_t codepoint, bool bold, unsigned& glyphIndex);
  Face* Open(const std::string& key, const std::string& file);
  bool Place(int width, int height, int& x, int& y);
  void ClearAtlas();

  void* library_ = nullptr;  // FT_Library
  bool ok_ = false;
  std::map<std::string, std::unique_ptr<Face>> faces_;  // by "Family" or "Family-Bold"; null: not found
  std::map<std::tuple<Face*, int, char32_t>, GlyphInfo> glyphs_;
  std::vector<uint8_t> atlas_;
  uint64_t atlasVersion_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyTop_ = 0, dirtyBottom_ = kAtlasSize;
};

}  // namespace backend

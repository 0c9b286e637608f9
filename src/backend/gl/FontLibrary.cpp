// FontLibrary: FreeType faces, advance caches and the shelf-packed glyph atlas.
#include "backend/gl/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/storage/Resources.h"

namespace backend {

// Turns a family name, weight and code point into measurements for layout and coverage pixels for
// drawing. Both paths find their face through FaceFor, which opens font files on demand, and
// FaceWithGlyph adds a fallback for single code points. Advance scales unhinted font units; Glyph
// rasterises, lets Place find room in the atlas and widens the row range that TakeDirtyRows hands
// over. Glyph keys hold raw face pointers, so a face stays in faces_ until the library is
// destroyed.
struct FontLibrary::Face {
  FT_Face face = nullptr;
  float unitsPerEm = 2048.0f;
  float ascender = 0.0f;
  float lineHeight = 0.0f;
  std::unordered_map<char32_t, float> advances;  // font units; absent: not looked up yet
  int pixelSize = 0;                              // the size FreeType is set to
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

namespace {

// The metrics the interface uses while a window is open.
class LibraryMetrics : public engine::FontMetrics {
 public:
  explicit LibraryMetrics(FontLibrary* library) : library_(library) {}
  float Advance(std::string_view font, float size, char32_t codepoint, bool bold) const override {
    return library_->Advance(font, size, codepoint, bold);
  }
  float LineHeight(std::string_view font, float size) const override { return library_->LineHeight(font, size); }
  float Ascent(std::string_view font, float size) const override { return library_->Ascent(font, size); }

 private:
  // Not owned: the metrics object does not keep the library alive, so it must not be used after
  // the library is gone.
  FontLibrary* library_;
};

constexpr int kPadding = 1;

}  // namespace

FontLibrary::FontLibrary() : atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    engine::Log::Error("fonts: FreeType did not start; texts are not drawn");
    return;
  }
  library_ = library;
  // Opening the fallback right away decides ok_, since every failed family lookup ends at this
  // face.
  ok_ = FaceFor(kFallbackFamily, false) != nullptr;
  if (!ok_) engine::Log::Error(std::string("fonts: ") + kFallbackFamily + ".ttf not found; texts are not drawn");
}

FontLibrary::~FontLibrary() {
  // Each Face calls FT_Done_Face when destroyed, which must happen before FT_Done_FreeType tears
  // down the library they belong to.
  faces_.clear();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::vector<std::string> FontLibrary::FontFolders() {
  return {engine::Resources::Root() + "/fonts", "/usr/share/fonts/truetype/dejavu"};
}

// Takes the first readable file in folder order; an unreadable one only moves the search on. The
// result is stored under the key even when it is null, so a missing font costs one disk search,
// not one per lookup.
FontLibrary::Face* FontLibrary::Open(const std::string& key, const std::string& file) {
  for (const std::string& folder : FontFolders()) {
    const std::string path = folder + "/" + file;
    if (!std::filesystem::exists(path)) continue;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) {
      engine::Log::Warning("fonts: cannot read " + path);
      continue;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto entry = std::make_unique<Face>();
    entry->face = face;
    // Sizes are divided by this value, so a face that reports 0 units gets 2048 instead.
    entry->unitsPerEm = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 2048.0f;
    entry->ascender = static_cast<float>(face->ascender);
    entry->lineHeight = static_cast<float>(face->height);
    return (faces_[key] = std::move(entry)).get();
  }
  faces_[key] = nullptr;
  return nullptr;
}

// Falls back by calling itself: a bold "Foo" with no files tries Foo-Bold, then Foo, then
// DejaVuSans, so it ends at the regular fallback, not the bold one. The recursion stops because
// the regular fallback family returns null instead of asking again.
FontLibrary::Face* FontLibrary::FaceFor(std::string_view family, bool bold) {
  if (!library_) return nullptr;
  std::string name(family.empty() ? kFallbackFamily : family);
  const std::string key = bold ? name + "-Bold" : name;
  auto found = faces_.find(key);
  Face* face = found != faces_.end() ? found->second.get() : Open(key, key + ".ttf");
  if (face) return face;
  // Bold of a family without a bold face: the regular face; an unknown family: the fallback.
  if (bold) return FaceFor(family, false);
  return name == kFallbackFamily ? nullptr : FaceFor(kFallbackFamily, false);
}

// Returns a face even when no glyph was found, with glyphIndex 0; null means there is no face at
// all, and glyphIndex is then left untouched, so callers set it to 0 first.
FontLibrary::Face* FontLibrary::FaceWithGlyph(std::string_view family, char32_t codepoint, bool bold, unsigned& glyphIndex) {
  Face* face = FaceFor(family, bold);
  if (!face) return nullptr;
  glyphIndex = FT_Get_Char_Index(face->face, codepoint);
  if (glyphIndex != 0) return face;
  Face* fallback = FaceFor(kFallbackFamily, bold);
  if (fallback && fallback != face) {
    glyphIndex = FT_Get_Char_Index(fallback->face, codepoint);
    if (glyphIndex != 0) return fallback;
  }
  glyphIndex = 0;  // the face's own "missing glyph" box
  return face;
}

float FontLibrary::Advance(std::string_view family, float size, char32_t codepoint, bool bold) {
  unsigned index = 0;
  Face* face = FaceWithGlyph(family, codepoint, bold, index);
  if (!face) return engine::FontMetrics::kDefaultAdvance * size;
  // Cached in the face that supplied the glyph, which may be the fallback rather than the family
  // asked for.
  auto found = face->advances.find(codepoint);
  if (found == face->advances.end()) {
    FT_Fixed units = 0;
    FT_Get_Advance(face->face, index, FT_LOAD_NO_SCALE, &units);
    found = face->advances.emplace(codepoint, static_cast<float>(units)).first;
  }
  // With 2048 units per em, an advance of 1024 units at size 20 gives 1024 * 20 / 2048 = 10.
  return found->second * size / face->unitsPerEm;
}

float FontLibrary::LineHeight(std::string_view family, float size) {
  // Line sizes come from the regular face, so bold text does not change the line spacing.
  Face* face = FaceFor(family, false);
  return face ? face->lineHeight * size / face->unitsPerEm : engine::FontMetrics::kDefaultLineHeight * size;
}

float FontLibrary::Ascent(std::string_view family, float size) {
  Face* face = FaceFor(family, false);
  return face ? face->ascender * size / face->unitsPerEm : engine::FontMetrics::kDefaultAscent * size;
}

bool FontLibrary::HasGlyph(std::string_view family, char32_t codepoint, bool bold) {
  unsigned index = 0;
  return FaceWithGlyph(family, codepoint, bold, index) && index != 0;
}

const GlyphInfo& FontLibrary::Glyph(std::string_view family, int pixelSize, char32_t codepoint, bool bold) {
  static const GlyphInfo kNone;
  pixelSize = std::clamp(pixelSize, 4, 256);
  unsigned index = 0;
  Face* face = FaceWithGlyph(family, codepoint, bold, index);
  if (!face) return kNone;
  // The key holds the face actually used, so families that fall back to the same face share one
  // atlas glyph. The returned reference stays valid while other glyphs are added, but not after
  // ClearAtlas.
  const auto key = std::make_tuple(face, pixelSize, codepoint);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  // Stored before rasterising, so every early return below leaves an invalid entry behind. A
  // space, or a glyph that found no room, is therefore not tried again until the atlas is cleared.
  GlyphInfo& info = glyphs_[key];
  info.pixelSize = pixelSize;
  if (face->pixelSize != pixelSize) {
    FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize));
    face->pixelSize = pixelSize;
  }
  // Light hinting keeps the outlines' widths, so glyphs sit where the unhinted advances put them.
  if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return info;
  const FT_GlyphSlot slot = face->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return info;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  int x = 0, y = 0;
  if (!Place(width, height, x, y)) return info;
  for (int row = 0; row < height; ++row) {
    // Rows in FreeType's bitmap lie pitch bytes apart, which can be more than the width.
    const uint8_t* from = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    std::copy_n(from, width, &atlas_[static_cast<size_t>(y + row) * kAtlasSize + static_cast<size_t>(x)]);
  }
  ++atlasVersion_;
  dirtyTop_ = std::min(dirtyTop_, y);
  dirtyBottom_ = std::max(dirtyBottom_, y + height);
  info.valid = true;
  info.atlasX = x;
  info.atlasY = y;
  info.width = width;
  info.height = height;
  info.left = slot->bitmap_left;
  info.top = slot->bitmap_top;
  return info;
}

// Fills shelves from left to right and top to bottom. With shelfX_ at 2030, a glyph 20 wide needs
// 2030 + 20 + 1 = 2051 columns, over 2048, so it opens a new shelf below the tallest glyph of the
// current one.
bool FontLibrary::Place(int width, int height, int& x, int& y) {
  if (width + kPadding > kAtlasSize || height + kPadding > kAtlasSize) return false;
  if (shelfX_ + width + kPadding > kAtlasSize) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + kPadding > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height + kPadding);
  return true;
}

void FontLibrary::ClearAtlas() {
  std::fill(atlas_.begin(), atlas_.end(), 0);
  // The records go together with the pixels, as they would otherwise point at erased areas.
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++atlasVersion_;
  dirtyTop_ = 0;
  dirtyBottom_ = kAtlasSize;
}

bool FontLibrary::TakeDirtyRows(int& top, int& bottom) {
  if (dirtyTop_ >= dirtyBottom_) return false;
  top = dirtyTop_;
  bottom = dirtyBottom_;
  // Top below bottom marks the range as empty, and lets the min and max in Glyph start afresh.
  dirtyTop_ = kAtlasSize;
  dirtyBottom_ = 0;
  return true;
}

bool FontLibrary::TrimAtlas(float fullShare) {
  // The current shelf counts as used: at a share of 0.7 the limit is 1433.6 rows, so 1434 used
  // rows empty the atlas.
  if (static_cast<float>(shelfY_ + shelfHeight_) < fullShare * static_cast<float>(kAtlasSize)) return false;
  ClearAtlas();
  return true;
}

std::shared_ptr<const engine::FontMetrics> FontLibrary::Metrics() { return std::make_shared<LibraryMetrics>(this); }

}  // namespace backend

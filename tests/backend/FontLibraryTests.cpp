// FontLibrary: DejaVu's Latin and Cyrillic glyphs, linear advances, the atlas, and the metrics the
// interface lays text out with.
#include <gtest/gtest.h>

#include <numeric>

#include "backend/gl/FontLibrary.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/TextLayout.h"

namespace {

using backend::FontLibrary;
using backend::GlyphInfo;

class FontLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts.ok()) << "DejaVuSans.ttf is missing (fonts-dejavu-core)"; }
  FontLibrary fonts;
};

int Coverage(const FontLibrary& fonts, const GlyphInfo& glyph) {
  int sum = 0;
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      sum += fonts.atlas()[static_cast<size_t>(glyph.atlasY + y) * FontLibrary::kAtlasSize + static_cast<size_t>(glyph.atlasX + x)];
  return sum;
}

TEST_F(FontLibraryTest, HasLatinAndCyrillicGlyphs) {
  for (char32_t c : {U'A', U'z', U'0', U'Ж', U'щ', U'Ё', U'я'}) EXPECT_TRUE(fonts.HasGlyph("DejaVuSans", c, false)) << static_cast<int>(c);
  EXPECT_TRUE(fonts.HasGlyph("DejaVuSans", U'Ж', true));
  // An unknown family falls back to DejaVuSans rather than drawing nothing.
  EXPECT_TRUE(fonts.HasGlyph("NoSuchFamily", U'Д', false));
}

TEST_F(FontLibraryTest, AdvancesScaleWithSizeAndDifferByLetter) {
  const float w14 = fonts.Advance("DejaVuSans", 14.0f, U'W', false);
  const float w28 = fonts.Advance("DejaVuSans", 28.0f, U'W', false);
  EXPECT_FLOAT_EQ(w28, 2.0f * w14);
  EXPECT_GT(w14, fonts.Advance("DejaVuSans", 14.0f, U'i', false) * 2.0f);
  EXPECT_GT(fonts.Advance("DejaVuSans", 20.0f, U'Ш', false), 0.0f);
  EXPECT_GE(fonts.Advance("DejaVuSans", 20.0f, U'a', true), fonts.Advance("DejaVuSans", 20.0f, U'a', false));
  EXPECT_NEAR(fonts.LineHeight("DejaVuSans", 100.0f), 116.4f, 1.0f);
  EXPECT_NEAR(fonts.Ascent("DejaVuSans", 100.0f), 92.8f, 1.0f);
}

TEST_F(FontLibraryTest, GlyphsAreRasterisedIntoTheAtlasOnce) {
  const uint64_t before = fonts.atlasVersion();
  const GlyphInfo& zhe = fonts.Glyph("DejaVuSans", 32, U'Ж', false);
  ASSERT_TRUE(zhe.valid);
  EXPECT_GT(zhe.width, 16);
  EXPECT_GT(zhe.height, 16);
  EXPECT_GT(zhe.top, 16);  // stands on the baseline
  EXPECT_GT(Coverage(fonts, zhe), zhe.width * zhe.height * 255 / 6);
  EXPECT_GT(fonts.atlasVersion(), before);
  const uint64_t after = fonts.atlasVersion();
  const GlyphInfo& again = fonts.Glyph("DejaVuSans", 32, U'Ж', false);
  EXPECT_EQ(again.atlasX, zhe.atlasX);
  EXPECT_EQ(fonts.atlasVersion(), after);
  // A space has no pixels but is no error.
  EXPECT_FALSE(fonts.Glyph("DejaVuSans", 32, U' ', false).valid);
  // Different glyphs never overlap in the atlas.
  const GlyphInfo& a = fonts.Glyph("DejaVuSans", 32, U'A', false);
  const bool apart = a.atlasX >= zhe.atlasX + zhe.width || zhe.atlasX >= a.atlasX + a.width || a.atlasY >= zhe.atlasY + zhe.height ||
                     zhe.atlasY >= a.atlasY + a.height;
  EXPECT_TRUE(apart);
}

TEST_F(FontLibraryTest, InstalledMetricsBreakLinesByTheRealWidths) {
  auto metrics = fonts.Metrics();
  const std::vector<engine::TextRun> runs{{"iiiiiiiiii WWWWWWWWWW", engine::Color::white, 20.0f}};
  engine::TextSettings settings;
  settings.fontSize = 20.0f;
  const float narrow = 10.0f * fonts.Advance("DejaVuSans", 20.0f, U'i', false);
  const float wide = 10.0f * fonts.Advance("DejaVuSans", 20.0f, U'W', false);
  // A rectangle wide enough for the real width of the whole text keeps one line.
  const float whole = narrow + wide + fonts.Advance("DejaVuSans", 20.0f, U' ', false);
  auto one = engine::TextLayout::Build(runs, settings, {0, 0, whole + 1.0f, 200}, *metrics);
  EXPECT_EQ(one.lines.size(), 1u);
  EXPECT_NEAR(one.width, whole, 0.01f);
  // The fixed-pitch estimate would have measured the two words alike; the real ones differ.
  auto two = engine::TextLayout::Build(runs, settings, {0, 0, wide + 1.0f, 200}, *metrics);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_NEAR(two.lines[0].width, narrow, 0.01f);
  EXPECT_NEAR(two.lines[1].width, wide, 0.01f);
}

TEST_F(FontLibraryTest, AtlasEmptiesOnlyWhenFillingUp) {
  fonts.Glyph("DejaVuSans", 40, U'Q', false);
  EXPECT_FALSE(fonts.TrimAtlas());
  for (int size = 100; size < 256; size += 3)
    for (char32_t c = U'A'; c <= U'Z'; ++c) fonts.Glyph("DejaVuSans", size, c, false);
  EXPECT_TRUE(fonts.TrimAtlas());
  EXPECT_TRUE(fonts.Glyph("DejaVuSans", 40, U'Q', false).valid);  // drawn again when asked
}

}  // namespace

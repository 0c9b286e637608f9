// UiBatcher: the interface's draw list as triangles: plain, sliced and radially filled images,
// glyph runs where the text is, inline sprites, clipping and batching by texture.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/gl/FontLibrary.h"
#include "backend/gl/SpriteSheet.h"
#include "backend/gl/UiBatcher.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIFactory.h"

namespace {

using namespace engine;
using backend::UiBatch;
using backend::UiBatcher;

// Lays out real interface elements on an 800x600 screen and checks the triangles and batches made
// from them. Build runs a world frame, collects the draw list and gives it to the batcher, whose
// vertices, indices and batches the tests then read. Text is measured with the metrics of the same
// FontLibrary that supplies the glyphs, so layout and quads agree. Sprites, metrics and the world
// are static, so the fixture sets them up and clears them around each test.
class UiBatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    SceneManager::Reset();
    Sprites::Clear();
    Screen::width = 800;
    Screen::height = 600;
    ASSERT_TRUE(fonts.ok());
    FontMetrics::SetCurrent(fonts.Metrics());
    sheet.BuildDefault("InlineSprites");
    sheet.RegisterSprites();
    canvas = UIFactory::CreateCanvas("Canvas");
  }
  void TearDown() override {
    // The current metrics are static and would otherwise outlive the fonts they came from, which
    // go with the fixture.
    FontMetrics::SetCurrent(nullptr);
    World::Reset();
    Sprites::Clear();
  }

  // An element placed by its bottom-left corner and size, in screen pixels.
  template <class T>
  T* Place(T* graphic, Rect area) {
    RectTransform* rect = graphic->rectTransform();
    // With both anchors on one point the size delta is the size itself, and with the pivot at the
    // corner the anchored position is the bottom left of the element.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta(area.size());
    rect->SetAnchoredPosition(area.position());
    return graphic;
  }

  UiBatcher& Build() {
    // The frame comes first so that the draw list is gathered from elements that have been through
    // an update since the test changed them.
    World::Frame(1.0 / 60.0);
    batcher.Build(UIDrawList::Build());
    return batcher;
  }

  float Area() const {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < batcher.indices.size(); i += 3) {
      const Vector2 a = batcher.vertices[batcher.indices[i]].position;
      const Vector2 b = batcher.vertices[batcher.indices[i + 1]].position;
      const Vector2 c = batcher.vertices[batcher.indices[i + 2]].position;
      // Half the cross product of two sides; the absolute value makes the winding irrelevant.
      // Overlapping triangles count twice, so a matching sum also speaks against overlaps.
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }

  // The order matters: members are built in order of declaration, and the batcher is constructed
  // with fonts.
  backend::FontLibrary fonts;
  backend::SpriteSheet sheet;
  // The lookup answers every texture name with the same sheet, so names such as FrameTex need no
  // picture of their own.
  UiBatcher batcher{fonts, [this](const std::string&) { return &sheet; }};
  Canvas* canvas = nullptr;
};

TEST_F(UiBatcherTest, PlainImageIsOneQuadWithItsColour) {
  Image* image = Place(UIFactory::CreateImage(canvas->gameObject(), "Box", {100, 50}), {10, 20, 100, 50});
  image->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  Build();
  ASSERT_EQ(batcher.batches.size(), 1u);
  EXPECT_EQ(batcher.batches[0].texture, "");
  EXPECT_EQ(batcher.indices.size(), 6u);
  EXPECT_FLOAT_EQ(Area(), 5000.0f);
  EXPECT_FLOAT_EQ(batcher.vertices[0].position.x, 10.0f);
  EXPECT_FLOAT_EQ(batcher.vertices[0].position.y, 20.0f);
  EXPECT_FLOAT_EQ(batcher.vertices[0].color.g, 0.4f);
}

TEST_F(UiBatcherTest, RadialFillCoversItsShareOfTheImage) {
  struct Case {
    EFillMethod method;
    int origin;
    float amount;
  };
  // Area grows evenly with the angle only at certain stops: 0.25 of a full turn is 90 degrees,
  // 0.625 is 225 and ends in a corner, or five eighths of the square. Half of Radial90 is its
  // diagonal.
  for (Case c : {Case{EFillMethod::Radial360, 0, 0.25f}, Case{EFillMethod::Radial360, 2, 0.625f}, Case{EFillMethod::Radial180, 1, 0.5f},
                 Case{EFillMethod::Radial90, 3, 0.5f}, Case{EFillMethod::Radial360, 3, 1.0f}}) {
    // Clears away the previous case's canvas and ring, whose triangles would otherwise be added to
    // the area.
    World::Reset();
    canvas = UIFactory::CreateCanvas("Canvas");
    Image* ring = Place(UIFactory::CreateImage(canvas->gameObject(), "Ring", {100, 100}), {0, 0, 100, 100});
    ring->type = EImageType::Filled;
    ring->fillMethod = c.method;
    ring->fillOrigin = c.origin;
    ring->SetFillAmount(c.amount);
    Build();
    // Fills that stop at a side or a corner of the square cover exactly their share of it.
    EXPECT_NEAR(Area(), 10000.0f * c.amount, 1.0f) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
  }
}

TEST_F(UiBatcherTest, SlicedImageKeepsItsBordersAndCanSkipTheMiddle) {
  // A 32x32 sprite over the whole texture, with borders of 8 pixels on all four sides.
  Sprites::Register("Frame", {"FrameTex", {0, 0, 1, 1}, {32, 32}, {8, 8, 8, 8}});
  Image* frame = Place(UIFactory::CreateImage(canvas->gameObject(), "Frame", {200, 100}, "Frame"), {0, 0, 200, 100});
  frame->type = EImageType::Sliced;
  frame->fillCenter = false;
  Build();
  ASSERT_EQ(batcher.batches.size(), 1u);
  EXPECT_EQ(batcher.batches[0].texture, "FrameTex");
  EXPECT_EQ(batcher.indices.size(), 8u * 6u);  // nine cells, no middle
  // The hole is the size less two borders each way: 200 - 16 = 184 by 100 - 16 = 84.
  EXPECT_NEAR(Area(), 200.0f * 100.0f - 184.0f * 84.0f, 0.5f);
  // The left border keeps its 8 pixels and a quarter of the texture.
  bool border = false;
  // Looks for a vertex on the inner edge of the left border: x = 8 on screen, u = 8 / 32 = 0.25 in
  // the texture.
  for (const auto& v : batcher.vertices)
    if (std::abs(v.position.x - 8.0f) < 1e-3f && std::abs(v.uv.x - 0.25f) < 1e-4f) border = true;
  EXPECT_TRUE(border);
}

TEST_F(UiBatcherTest, TextGlyphsSitInsideTheTextRectLeftToRight) {
  Text* text = Place(UIFactory::CreateText(canvas->gameObject(), "Label", "Привет, world", {400, 40}), {50, 100, 400, 40});
  text->fontSize = 24;
  text->color = Color(1.0f, 0.5f, 0.0f, 1.0f);
  Build();
  ASSERT_EQ(batcher.batches.size(), 1u);
  EXPECT_EQ(batcher.batches[0].texture, UiBatcher::kGlyphTexture);
  EXPECT_EQ(batcher.indices.size(), 12u * 6u);  // 13 characters, one space
  float lastLeft = -1.0f;
  // Each glyph is a quad of four vertices, with its bottom left first and its top right third.
  for (size_t q = 0; q < batcher.vertices.size(); q += 4) {
    const Vector2 bottomLeft = batcher.vertices[q].position;
    const Vector2 topRight = batcher.vertices[q + 2].position;
    // The small allowances here and below leave room for glyph pixels that reach slightly past the
    // text's rectangle.
    EXPECT_GE(bottomLeft.x, 50.0f - 2.0f);
    EXPECT_LE(topRight.x, 450.0f);
    EXPECT_GE(bottomLeft.y, 100.0f - 2.0f);
    EXPECT_LE(topRight.y, 140.0f + 1.0f);
    // Strictly growing left edges show that the glyphs follow one another in reading order and
    // that none is drawn twice in place.
    EXPECT_GT(bottomLeft.x, lastLeft);
    lastLeft = bottomLeft.x;
    EXPECT_FLOAT_EQ(batcher.vertices[q].color.g, 0.5f);
  }
}

TEST_F(UiBatcherTest, InlineSpritesComeFromTheSheetBetweenGlyphs) {
  Place(UIFactory::CreateText(canvas->gameObject(), "Label", "A<sprite=1>B", {300, 40}), {0, 0, 300, 40})->fontSize = 20;
  Build();
  // The sprite has a texture of its own, so it parts the glyphs: A, sprite, B stay in order
  // instead of both letters sharing a batch.
  ASSERT_EQ(batcher.batches.size(), 3u);
  EXPECT_EQ(batcher.batches[0].texture, UiBatcher::kGlyphTexture);
  EXPECT_EQ(batcher.batches[1].texture, "InlineSprites");
  EXPECT_EQ(batcher.batches[2].texture, UiBatcher::kGlyphTexture);
  const backend::SpriteSheet::Entry* crystal = sheet.Find(1);
  ASSERT_NE(crystal, nullptr);
  // A batch's first counts indices, not vertices, so the vertex is reached through the index list.
  const auto& spriteCorner = batcher.vertices[batcher.indices[batcher.batches[1].first]];
  EXPECT_FLOAT_EQ(spriteCorner.uv.x, crystal->uv.x);
  // The sprite is a square as wide as the font size.
  const Vector2 a = batcher.vertices[4].position, c = batcher.vertices[6].position;
  // Vertices 0 to 3 belong to the A, so the sprite's quad starts at 4 and its opposite corner is
  // 6.
  EXPECT_NEAR(c.x - a.x, 20.0f, 0.01f);
  EXPECT_NEAR(c.y - a.y, 20.0f, 0.01f);
}

TEST_F(UiBatcherTest, ClippedContentCarriesItsClipAndSplitsBatches) {
  ScrollRect* view = UIFactory::CreateScrollView(canvas->gameObject(), "View", {200, 100});
  RectTransform* rect = view->GetComponent<RectTransform>();
  rect->SetAnchors({0, 0}, {0, 0});
  rect->SetPivot({0, 0});
  rect->SetAnchoredPosition({100, 100});
  // The row goes into the scrolled content, not the view itself, which is what brings it under the
  // view's clipping.
  Image* row = UIFactory::CreateImage(view->content.Get()->gameObject(), "Row", {150, 30});
  row->color = Color::red;
  Build();
  // Without this flag the checks in the loop would pass unnoticed if no batch were clipped at all.
  bool clipped = false;
  for (const UiBatch& batch : batcher.batches)
    if (batch.clipped) {
      clipped = true;
      // The clip is the view's rectangle, 200 wide from x = 100, not that of the row, which is
      // only 150 wide.
      EXPECT_FLOAT_EQ(batch.clipRect.x, 100.0f);
      EXPECT_FLOAT_EQ(batch.clipRect.width, 200.0f);
    }
  EXPECT_TRUE(clipped);
  EXPECT_GE(batcher.batches.size(), 2u);  // the view's own image is not clipped by itself
}

}  // namespace

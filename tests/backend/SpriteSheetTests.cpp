// SpriteSheet and PngImage: icons drawn from shapes into a grid, registered as sprites, and
// pictures that survive a PNG round trip.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "backend/gl/PngImage.h"
#include "backend/gl/SpriteSheet.h"
#include "platform/ui/Sprites.h"

namespace {

using backend::PngImage;
using backend::SpriteSheet;

// Checks the pixels and sprite entries that SpriteSheet makes from a JSON description, and
// PngImage's saving and loading. Build draws each shape into a grid cell and records its uv
// rectangle; RegisterSprites then makes the entries available by sheet and sprite name. Texture v
// grows upwards while picture rows run downwards, so AlphaAt flips v to find the pixel behind a uv
// position.
uint8_t AlphaAt(const PngImage& image, float u, float v) {
  // At u = 1 the product equals the width, one past the last column, hence the clamp; the row
  // below needs it at v = 0.
  const int x = std::min(image.width - 1, static_cast<int>(u * static_cast<float>(image.width)));
  const int y = std::min(image.height - 1, static_cast<int>((1.0f - v) * static_cast<float>(image.height)));
  return image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
}

TEST(SpriteSheet, ShapesFillTheirCellsAndLeaveCornersClear) {
  SpriteSheet sheet;
  std::string error;
  const auto description = nlohmann::json::parse(R"({"cell": 32, "columns": 2, "sprites": [
      {"name": "coin", "shape": "coin", "color": "#FFC83D"}, {"name": "gem", "shape": "diamond"},
      {"name": "ok", "shape": "check", "color": "#00FF00"}]})");
  ASSERT_TRUE(sheet.Build("Icons", description, ".", error)) << error;
  EXPECT_EQ(sheet.image().width, 64);
  // Three sprites in two columns need two rows, 2 * 32 = 64.
  EXPECT_EQ(sheet.image().height, 64);
  ASSERT_EQ(sheet.entries().size(), 3u);
  for (const auto& entry : sheet.entries()) {
    const engine::Rect& uv = entry.uv;
    // Two hundredths of a 32 pixel cell is 0.64, so this samples the pixel right at the cell's
    // lower left corner.
    EXPECT_EQ(AlphaAt(sheet.image(), uv.x + uv.width * 0.02f, uv.y + uv.height * 0.02f), 0) << entry.name;
  }
  // The first row of the picture is the top row of the sheet: sprite 0 is at the top left.
  const engine::Rect& coin = sheet.Find(0)->uv;
  // The top row of two covers v from 0.5 to 1, so its lower edge is at 0.5.
  EXPECT_FLOAT_EQ(coin.y, 0.5f);
  EXPECT_EQ(AlphaAt(sheet.image(), coin.x + coin.width * 0.5f, coin.y + coin.height * 0.5f), 255);
  EXPECT_EQ(sheet.Find(3), nullptr);

  // The sprite registry is static: cleared first so that only this sheet can supply the gem, and
  // again afterwards to leave nothing to other tests.
  engine::Sprites::Clear();
  sheet.RegisterSprites();
  const engine::SpriteInfo* gem = engine::Sprites::Find("Icons/gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->texture, "Icons");
  EXPECT_FLOAT_EQ(gem->size.x, 32.0f);
  engine::Sprites::Clear();
}

TEST(SpriteSheet, MalformedDescriptionsAreRefused) {
  SpriteSheet sheet;
  std::string error;
  // The description lacks its sprite list, and the message has to name the missing key.
  EXPECT_FALSE(sheet.Build("Bad", nlohmann::json::parse(R"({"cell": 64})"), ".", error));
  EXPECT_NE(error.find("sprites"), std::string::npos);
  // Next come a cell size beyond what is accepted and a colour that cannot be parsed.
  EXPECT_FALSE(sheet.Build("Bad", nlohmann::json::parse(R"({"cell": 100000, "sprites": []})"), ".", error));
  EXPECT_FALSE(sheet.Build("Bad", nlohmann::json::parse(R"({"sprites": [{"color": "pink-ish"}]})"), ".", error));
}

TEST(PngImage, SavesAndLoadsTheSamePixels) {
  PngImage image;
  image.width = 3;
  image.height = 2;
  // Two rows of three RGBA pixels; the partly transparent ones show whether colours survive
  // unchanged beside an alpha below 255.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  // The test does not make the folder itself, so Save has to cope with a missing one.
  const std::string path = (std::filesystem::temp_directory_path() / "spacetd-png-test" / "picture.png").string();
  std::string error;
  ASSERT_TRUE(image.Save(path, error)) << error;
  PngImage read;
  ASSERT_TRUE(PngImage::Load(path, read, error)) << error;
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.rgba, image.rgba);
  EXPECT_FALSE(PngImage::Load(path + ".missing", read, error));
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace

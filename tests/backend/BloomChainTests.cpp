// The bloom's picture chain: the phone's bloom works at a quarter and an eighth of the screen,
// the longer chains of the higher quality levels start at half size.
#include <gtest/gtest.h>

#include "backend/gl/GlBloom.h"
#include "platform/engine/Application.h"

namespace {

using backend::BloomChain;
using backend::GlBloom;

TEST(BloomChain, PictureSizesFollowTheScreenWithIntegerDivision) {
  struct Case {
    int screenW, screenH;
    BloomChain chain;
    int level, w, h;
  };
  for (const Case& c : {Case{1080, 2340, {4, 2}, 0, 270, 585}, Case{1080, 2340, {4, 2}, 1, 135, 292},
                        Case{1280, 720, {2, 6}, 0, 640, 360}, Case{1280, 720, {2, 6}, 5, 20, 11}, Case{3, 3, {4, 2}, 1, 1, 1}}) {
    int w = 0, h = 0;
    GlBloom::LevelSize(c.screenW, c.screenH, c.chain, c.level, w, h);
    EXPECT_EQ(w, c.w) << c.screenW << "x" << c.screenH << " level " << c.level;
    EXPECT_EQ(h, c.h) << c.screenW << "x" << c.screenH << " level " << c.level;
  }
  // The lowest quality level draws exactly that phone chain.
  const engine::QualityLevel& lowest = engine::QualitySettings::Level(0);
  int w = 0, h = 0;
  GlBloom::LevelSize(1080, 2340, {lowest.bloomDownsample, lowest.bloomLevels}, lowest.bloomLevels - 1, w, h);
  EXPECT_EQ(w, 135);
  EXPECT_EQ(h, 292);
}

}  // namespace

// The graphics check: runs spacetd in a window (under Xvfb) on the graphics check scene and
// compares its pictures: the sun's shadow darkens the floor under the block only while shadows
// are on; the best quality multisamples the edges, draws every particle and spreads the bloom
// wider than the lowest, which draws a quarter of the particles; bloom 0 takes the glow away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/window/WindowRun.h"

namespace {

using windowcheck::Pixel;
using windowcheck::Rgb;
using windowcheck::ScreenRect;
using windowcheck::MeanLuminance;

using Stats = std::map<std::string, double>;

struct CheckRun {
  windowcheck::WindowRun window;
  std::vector<Stats> stats;  // one per "stats" line, in order
};

const char* const kPictures[] = {"ultra", "ultra-no-shadows", "ultra-plain", "very-low", "very-low-plain"};

const CheckRun& TheRun() {
  static const CheckRun run = [] {
    std::vector<std::string> files;
    for (const char* picture : kPictures) files.push_back(std::string(picture) + ".png");
    CheckRun result{windowcheck::RunInWindow(SPACETD_EXECUTABLE, SPACETD_CHECK_FOLDER, SPACETD_CHECK_SCRIPT, files), {}};
    std::istringstream lines(result.window.output);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string kind, name;
      if (!(words >> kind >> name) || kind != "render" || name != "views") continue;
      Stats stats;
      std::istringstream pairs(line.substr(std::string("render ").size()));
      std::string key;
      double value = 0;
      while (pairs >> key >> value) stats[key] = value;
      result.stats.push_back(stats);
    }
    return result;
  }();
  return run;
}

class GraphicsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const CheckRun& run = TheRun();
    ASSERT_EQ(run.window.exitCode, 0) << run.window.output;
    for (const char* name : kPictures) ASSERT_GT(Picture(name).width, 0) << "no " << name << ".png\n" << run.window.output;
    ASSERT_EQ(run.stats.size(), 3u) << run.window.output;
  }

  static const std::string& output() { return TheRun().window.output; }
  static const backend::PngImage& Picture(const std::string& name) { return TheRun().window.pictures.at(name + ".png"); }
  static const Stats& StatsOf(size_t index) { return TheRun().stats.at(index); }

  static ScreenRect BoundsOf(const std::string& name) { return windowcheck::RectOf(TheRun().window, "bounds " + name); }

  static void ForEach(const backend::PngImage& image, const ScreenRect& r, const std::function<void(int, int, const Rgb&)>& visit) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) visit(x, y, Pixel(image, x, y));
  }

  // The rectangle grown (or shrunk, for negative margins) by `margin` pixels on every side.
  static ScreenRect Grown(const ScreenRect& r, int margin) { return {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin}; }
};

TEST_F(GraphicsCheck, SettingsReachTheRenderer) {
  const std::string& out = output();
  EXPECT_NE(out.find("graphics quality 5 (Ultra) shadows 1 bloom 3 frameRate 60"), std::string::npos) << out;
  EXPECT_NE(out.find("graphics quality 0 (Very Low) shadows 1 bloom 3 frameRate -1"), std::string::npos) << out;
  EXPECT_NE(out.find("graphics quality 0 (Very Low) shadows 0 bloom 0 frameRate -1"), std::string::npos) << out;
  const Stats& ultra = StatsOf(0);
  const Stats& ultraNoShadows = StatsOf(1);
  const Stats& veryLow = StatsOf(2);
  EXPECT_EQ(ultra.at("quality"), 5);
  EXPECT_GE(ultra.at("msaa"), 2);
  EXPECT_EQ(ultra.at("shadowMap"), 2048);
  EXPECT_GE(ultra.at("shadowCasters"), 3);  // block, sphere, bar (and the floor)
  EXPECT_EQ(ultra.at("bloomLevels"), 6);
  EXPECT_EQ(ultra.at("particles"), ultra.at("particlesAlive"));
  EXPECT_EQ(ultraNoShadows.at("shadowMap"), 0);
  EXPECT_EQ(ultraNoShadows.at("shadowCasters"), 0);
  EXPECT_EQ(veryLow.at("quality"), 0);
  EXPECT_EQ(veryLow.at("msaa"), 0);
  EXPECT_EQ(veryLow.at("shadowMap"), 512);
  EXPECT_EQ(veryLow.at("bloomLevels"), 2);
  EXPECT_GT(veryLow.at("particlesAlive"), 200);
  EXPECT_NEAR(veryLow.at("particles") / veryLow.at("particlesAlive"), 0.25, 0.08);
}

TEST_F(GraphicsCheck, TheBlocksShadowDarkensTheFloorUnderItOnlyWithShadowsOn) {
  const ScreenRect spot = Grown(BoundsOf("ShadowSpot"), -2);
  ASSERT_GT(spot.w, 10);
  const double lit = MeanLuminance(Picture("ultra-no-shadows"), spot);
  const double shaded = MeanLuminance(Picture("ultra"), spot);
  const double shadedLow = MeanLuminance(Picture("very-low"), spot);
  EXPECT_LT(shaded, lit - 0.12) << "with " << shaded << " without " << lit;
  EXPECT_LT(shadedLow, lit - 0.12) << "the lowest quality has shadows too: " << shadedLow;
  // Open floor in front of the camera is lit the same either way.
  const ScreenRect floor = BoundsOf("Floor");
  const ScreenRect open{floor.x + floor.w / 2 - 60, floor.y + 10, 120, 40};
  EXPECT_NEAR(MeanLuminance(Picture("ultra"), open), MeanLuminance(Picture("ultra-no-shadows"), open), 0.01);
}

TEST_F(GraphicsCheck, TheBestQualitySmoothsEdgesTheLowestLeavesSteps) {
  // Along the slanted bar's edges a multisampled picture has pixels between bar and floor;
  // without it nearly every pixel is one or the other.
  const ScreenRect bar = Grown(BoundsOf("Bar"), 2);
  auto blended = [&](const backend::PngImage& image) {
    double darkest = 1, brightest = 0;
    ForEach(image, bar, [&](int, int, const Rgb& c) {
      darkest = std::min(darkest, c.luminance());
      brightest = std::max(brightest, c.luminance());
    });
    const double low = darkest + 0.25 * (brightest - darkest), high = darkest + 0.75 * (brightest - darkest);
    int count = 0;
    ForEach(image, bar, [&](int, int, const Rgb& c) { count += (c.luminance() > low && c.luminance() < high) ? 1 : 0; });
    return count;
  };
  const int smooth = blended(Picture("ultra-plain"));
  const int stepped = blended(Picture("very-low-plain"));
  std::printf("edge pixels: ultra %d, very low %d\n", smooth, stepped);
  EXPECT_GT(smooth, stepped * 2 + 50);
}

TEST_F(GraphicsCheck, TheLowestQualityDrawsFewerParticles) {
  const ScreenRect sparks = BoundsOf("Sparks");
  auto greenish = [&](const backend::PngImage& image) {
    int count = 0;
    ForEach(image, sparks, [&](int, int, const Rgb& c) { count += (c.g > 0.45 && c.g > c.r + 0.15) ? 1 : 0; });
    return count;
  };
  const int ultra = greenish(Picture("ultra-plain"));
  const int veryLow = greenish(Picture("very-low-plain"));
  std::printf("particle pixels: ultra %d, very low %d\n", ultra, veryLow);
  // A quarter of the same steady fountain's particles, of which fewer overlap: about 1.55 times
  // the pixels at the best quality (all of them drawn would give about the same count).
  EXPECT_GT(ultra, veryLow * 5 / 4);
  EXPECT_GT(veryLow, 20);
}

TEST_F(GraphicsCheck, BloomGlowsRoundTheSphereWiderAtTheBestQualityAndNotAtAllAtZero) {
  const ScreenRect glow = BoundsOf("Glow");
  ASSERT_GT(glow.w, 20);
  // A band of sky above the sphere, from just off its edge to well away from it.
  auto band = [&](int from, int to) { return ScreenRect{glow.x, glow.y + glow.h + from, glow.w, to - from}; };
  const ScreenRect nearBand = band(4, 14), farBand = band(30, 50);
  const double plainNear = MeanLuminance(Picture("very-low-plain"), nearBand);
  const double lowNear = MeanLuminance(Picture("very-low"), nearBand);
  const double ultraNear = MeanLuminance(Picture("ultra"), nearBand);
  const double plainFar = MeanLuminance(Picture("very-low-plain"), farBand);
  const double lowFar = MeanLuminance(Picture("very-low"), farBand);
  const double ultraFar = MeanLuminance(Picture("ultra"), farBand);
  std::printf("bloom near: none %.3f, very low %.3f, ultra %.3f; far: none %.3f, very low %.3f, ultra %.3f\n", plainNear,
              lowNear, ultraNear, plainFar, lowFar, ultraFar);
  EXPECT_GT(lowNear, plainNear + 0.05);
  EXPECT_GT(ultraNear, plainNear + 0.05);
  EXPECT_GT(ultraFar, lowFar + 0.02) << "the longer chain spreads the glow further";
  EXPECT_LT(std::abs(MeanLuminance(Picture("ultra-plain"), farBand) - plainFar), 0.01) << "bloom 0 glows nowhere";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TheRun();
  return RUN_ALL_TESTS();
}

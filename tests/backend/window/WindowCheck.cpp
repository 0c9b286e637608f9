// The window check: runs spacetd in a window (under Xvfb) on the check scene, presses the button
// with the mouse and a finger, and checks the screenshots it saved: the button changed colour,
// the English and the Russian texts are drawn where they are, the sky, the primitives, the line,
// the particles and the bloom are on screen, and the sound device mixed the click.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "support/window/WindowRun.h"

namespace {

using windowcheck::Pixel;
using windowcheck::Rgb;
using windowcheck::ScreenRect;

const windowcheck::WindowRun& TheRun() {
  static const windowcheck::WindowRun run = windowcheck::RunInWindow(
      SPACETD_EXECUTABLE, SPACETD_CHECK_FOLDER, SPACETD_CHECK_SCRIPT, {"before.png", "after.png"});
  return run;
}

class WindowCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const windowcheck::WindowRun& run = TheRun();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_GT(run.pictures.at("before.png").width, 0) << "no before.png\n" << run.output;
    ASSERT_GT(run.pictures.at("after.png").width, 0) << "no after.png\n" << run.output;
  }

  struct Result {
    const std::string& output;
    const backend::PngImage& before;
    const backend::PngImage& after;
  };
  static Result result() { return {TheRun().output, TheRun().pictures.at("before.png"), TheRun().pictures.at("after.png")}; }

  static ScreenRect RectOf(const std::string& key) { return windowcheck::RectOf(TheRun(), key); }

  // Visits every pixel of a part of the rectangle given as fractions of it (0..1 from its
  // bottom-left corner).
  static void ForEach(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1,
                      const std::function<void(const Rgb&)>& visit) {
    const int x0 = r.x + static_cast<int>(r.w * fx0), x1 = r.x + static_cast<int>(r.w * fx1);
    const int y0 = r.y + static_cast<int>(r.h * fy0), y1 = r.y + static_cast<int>(r.h * fy1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) visit(Pixel(image, x, y));
  }

  static Rgb Mean(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1) {
    Rgb sum;
    int count = 0;
    ForEach(image, r, fx0, fy0, fx1, fy1, [&](const Rgb& c) {
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
      ++count;
    });
    if (count == 0) return {};
    return {sum.r / count, sum.g / count, sum.b / count};
  }

  static double ShareBrighter(const backend::PngImage& image, const ScreenRect& r, double fx0, double fx1, double threshold) {
    int bright = 0, count = 0;
    ForEach(image, r, fx0, 0.0, fx1, 1.0, [&](const Rgb& c) {
      bright += c.luminance() > threshold ? 1 : 0;
      ++count;
    });
    return count ? static_cast<double>(bright) / count : 0.0;
  }
};

TEST_F(WindowCheck, DrawsOneCameraWithSkyBloomInstancesAndEffects) {
  const std::string& out = result().output;
  EXPECT_NE(out.find("render views 1 "), std::string::npos) << out;
  EXPECT_NE(out.find(" sky 1 bloom 1 "), std::string::npos) << out;
  int draws = 0, instances = 0, effects = 0, particles = 0;
  const size_t at = out.find("render views");
  ASSERT_NE(at, std::string::npos);
  std::istringstream words(out.substr(at));
  std::string word;
  while (words >> word && word != "interfaceBatches") {
    if (word == "meshDraws") words >> draws;
    if (word == "meshInstances") words >> instances;
    if (word == "effectDraws") words >> effects;
    if (word == "particles") words >> particles;
  }
  // The asteroid ring is one instanced draw of many meshes.
  EXPECT_GE(instances, draws + 40);
  EXPECT_GE(effects, 4);  // line, beam, trail, sparks
  EXPECT_GT(particles, 10);
}

TEST_F(WindowCheck, ButtonTurnsGreenWhenClicked) {
  const ScreenRect button = RectOf("rect Canvas/Panel/Fire");
  // The strip above the label is the button's own colour.
  const Rgb before = Mean(result().before, button, 0.1, 0.8, 0.9, 0.95);
  const Rgb after = Mean(result().after, button, 0.1, 0.8, 0.9, 0.95);
  EXPECT_LT(std::abs(before.r - before.g), 0.08) << "grey before: " << before.r << " " << before.g << " " << before.b;
  EXPECT_LT(std::abs(before.g - before.b), 0.12);
  EXPECT_GT(after.g, after.r + 0.3) << "green after: " << after.r << " " << after.g << " " << after.b;
  EXPECT_GT(after.g, after.b + 0.2);
  EXPECT_NE(result().output.find("text Canvas/Panel/Fire: FIRED 1"), std::string::npos) << result().output;
}

TEST_F(WindowCheck, FingerPressesTheButtonToo) {
  EXPECT_NE(result().output.find("text Canvas/Panel/Fire: FIRED 2"), std::string::npos) << result().output;
}

TEST_F(WindowCheck, EnglishAndRussianTextsAreDrawnWhereTheyAre) {
  for (const char* name : {"rect Canvas/Panel/English", "rect Canvas/Panel/Russian"}) {
    const ScreenRect text = RectOf(name);
    ASSERT_GT(text.w, 100) << name;
    // Glyphs cover a fair part of the line's left three quarters...
    EXPECT_GT(ShareBrighter(result().before, text, 0.0, 0.7, 0.5), 0.05) << name;
    // ...begin at the left edge (left-aligned)...
    EXPECT_GT(ShareBrighter(result().before, text, 0.0, 0.05, 0.5), 0.03) << name;
    // ...and the end of the rectangle, past the text, is empty panel.
    EXPECT_LT(ShareBrighter(result().before, text, 0.85, 1.0, 0.5), 0.002) << name;
  }
}

TEST_F(WindowCheck, SkyIsNotBlack) {
  const backend::PngImage& image = result().before;
  // The top-right corner shows nothing but sky.
  const ScreenRect corner{static_cast<int>(image.width * 0.82), static_cast<int>(image.height * 0.75),
                          static_cast<int>(image.width * 0.17), static_cast<int>(image.height * 0.22)};
  const Rgb mean = Mean(image, corner, 0, 0, 1, 1);
  EXPECT_GT(mean.luminance(), 0.03) << mean.r << " " << mean.g << " " << mean.b;
  int dark = 0, count = 0;
  ForEach(image, corner, 0, 0, 1, 1, [&](const Rgb& c) {
    dark += c.luminance() < 0.01 ? 1 : 0;
    ++count;
  });
  EXPECT_LT(dark, count / 20);
  EXPECT_GE(mean.b, mean.r);  // deep space is blue
}

TEST_F(WindowCheck, CubeIsLitRed) {
  const Rgb cube = Mean(result().before, RectOf("bounds Cube"), 0.3, 0.3, 0.7, 0.7);
  EXPECT_GT(cube.r, 0.3);
  EXPECT_GT(cube.r, 1.8 * cube.g);
  EXPECT_GT(cube.r, 1.8 * cube.b);
}

TEST_F(WindowCheck, EmissiveSphereBlooms) {
  const backend::PngImage& image = result().before;
  const ScreenRect sphere = RectOf("bounds Sphere");
  EXPECT_GT(Mean(image, sphere, 0.4, 0.4, 0.6, 0.6).luminance(), 0.85);
  // Just outside the sphere the bloom lights the sky up.
  const ScreenRect halo{sphere.x + sphere.w, sphere.y + sphere.h / 3, sphere.w / 6, sphere.h / 3};
  const ScreenRect farSky{image.width - 60, image.height - 60, 40, 40};
  EXPECT_GT(Mean(image, halo, 0, 0, 1, 1).luminance(), Mean(image, farSky, 0, 0, 1, 1).luminance() + 0.08);
}

TEST_F(WindowCheck, LineRunsAcrossTheScene) {
  const backend::PngImage& image = result().before;
  const ScreenRect line = RectOf("bounds Line");
  int columnsHit = 0, columns = 0;
  for (int x = line.x + line.w / 10; x < line.x + line.w * 9 / 10; x += line.w / 20) {
    ++columns;
    bool hit = false;
    for (int y = line.y; y <= line.y + line.h && !hit; ++y) hit = Pixel(image, x, y).luminance() > 0.5;
    columnsHit += hit ? 1 : 0;
  }
  EXPECT_GE(columnsHit, columns - 3) << columnsHit << " of " << columns;
}

TEST_F(WindowCheck, SparksAreDrawn) {
  const backend::PngImage& image = result().before;
  int orange = 0;
  ForEach(image, RectOf("bounds Sparks"), 0, 0, 1, 1, [&](const Rgb& c) { orange += (c.r > 0.7 && c.g > 0.3 && c.b < c.g) ? 1 : 0; });
  EXPECT_GT(orange, 50);
}

TEST_F(WindowCheck, ClickIsHeard) {
  const std::string& out = result().output;
  const size_t at = out.find("audio driver ");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream words(out.substr(at));
  std::string audio, driver, name, frames, peak;
  long long mixed = 0;
  double loudest = 0;
  words >> audio >> driver >> name >> frames >> mixed >> peak >> loudest;
  EXPECT_GT(mixed, 0);
  EXPECT_GT(loudest, 0.05);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TheRun();
  return RUN_ALL_TESTS();
}

// The graphics check: runs spacetd in a window (under Xvfb) on the graphics check scene and
// compares its pictures: the sun's shadow darkens the floor under the block only while shadows
// are on; the best quality multisamples the edges, draws every particle and spreads the bloom
// wider than the lowest, which draws a quarter of the particles; bloom 0 takes the glow away.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backend/gl/PngImage.h"

namespace {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;  // pixels from the bottom-left, as the game prints them
};

struct Rgb {
  double r = 0, g = 0, b = 0;
  double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

using Stats = std::map<std::string, double>;

struct CheckRun {
  int exitCode = -1;
  std::string output;
  std::map<std::string, ScreenRect> bounds;
  std::vector<Stats> stats;  // one per "stats" line, in order
  std::map<std::string, backend::PngImage> pictures;
};

CheckRun& TheRun() {
  static CheckRun run;
  return run;
}

std::string Shell(const std::string& text) { return "'" + text + "'"; }

void StartRun() {
  CheckRun& run = TheRun();
  const std::filesystem::path folder = SPACETD_CHECK_FOLDER;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string command = "cd " + Shell(folder.string()) + " && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy " +
                              Shell(SPACETD_EXECUTABLE) + " --script " + Shell(SPACETD_CHECK_SCRIPT) + " --data-dir " +
                              Shell((folder / "data").string()) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    ScreenRect r;
    if (kind == "bounds" && (words >> r.x >> r.y >> r.w >> r.h)) run.bounds[name] = r;
    if (kind == "render" && name == "views") {
      Stats stats;
      std::istringstream pairs(line.substr(std::string("render ").size()));
      std::string key;
      double value = 0;
      while (pairs >> key >> value) stats[key] = value;
      run.stats.push_back(stats);
    }
  }
  for (const char* picture : {"ultra", "ultra-no-shadows", "ultra-plain", "very-low", "very-low-plain"}) {
    std::string error;
    backend::PngImage::Load((folder / (std::string(picture) + ".png")).string(), run.pictures[picture], error);
  }
}

class GraphicsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const CheckRun& run = TheRun();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& [name, picture] : run.pictures) ASSERT_GT(picture.width, 0) << "no " << name << ".png\n" << run.output;
    ASSERT_EQ(run.stats.size(), 3u) << run.output;
  }

  static const std::string& output() { return TheRun().output; }
  static const backend::PngImage& Picture(const std::string& name) { return TheRun().pictures.at(name); }
  static const Stats& StatsOf(size_t index) { return TheRun().stats.at(index); }

  static ScreenRect BoundsOf(const std::string& name) {
    auto found = TheRun().bounds.find(name);
    EXPECT_NE(found, TheRun().bounds.end()) << name << " was not printed\n" << output();
    return found == TheRun().bounds.end() ? ScreenRect{} : found->second;
  }

  static Rgb Pixel(const backend::PngImage& image, int x, int yFromBottom) {
    const int row = image.height - 1 - yFromBottom;
    if (x < 0 || x >= image.width || row < 0 || row >= image.height) return {};
    const uint8_t* p = &image.rgba[(static_cast<size_t>(row) * image.width + x) * 4];
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
  }

  static void ForEach(const backend::PngImage& image, const ScreenRect& r, const std::function<void(int, int, const Rgb&)>& visit) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) visit(x, y, Pixel(image, x, y));
  }

  static double MeanLuminance(const backend::PngImage& image, const ScreenRect& r) {
    double sum = 0;
    int count = 0;
    ForEach(image, r, [&](int, int, const Rgb& c) {
      sum += c.luminance();
      ++count;
    });
    return count ? sum / count : 0.0;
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
  // A quarter of the particles, of which fewer overlap.
  EXPECT_GT(ultra, veryLow * 3 / 2);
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
  StartRun();
  return RUN_ALL_TESTS();
}

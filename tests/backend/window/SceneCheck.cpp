// The scene check: the game's own scenes in a real window (under Xvfb), judged by their
// screenshots. The battle's sky and models are lit, its HUD buttons show their colours, and each
// label sits inside its button; the enemy demonstration draws its station lit under a sky.
// Run with --gtest_filter=Battle.* or EnemyDemo.*: each suite plays its scene once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/window/WindowRun.h"

namespace {

using windowcheck::Pixel;
using windowcheck::Rgb;
using windowcheck::ScreenRect;
using SceneRun = windowcheck::WindowRun;

SceneRun Play(int scene, const std::string& script, const std::string& name, const std::vector<std::string>& pictures) {
  return windowcheck::RunInWindow(SPACETD_EXECUTABLE, std::filesystem::path(SPACETD_CHECK_FOLDER) / name, script, pictures, scene);
}

class SceneCheck : public ::testing::Test {
 protected:
  static void Expect(const SceneRun& run, const std::vector<std::string>& pictures) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    for (const std::string& picture : pictures) {
      auto found = run.pictures.find(picture);
      ASSERT_TRUE(found != run.pictures.end() && found->second.width == 1280 && found->second.height == 720)
          << "no 1280x720 " << picture << "\n" << run.output;
    }
  }

  static ScreenRect RectOf(const SceneRun& run, const std::string& key) { return windowcheck::RectOf(run, key); }

  // Visits every on-screen pixel of a part of the rectangle given as fractions of it (0..1 from
  // its bottom-left corner).
  static int ForEach(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1,
                     const std::function<void(const Rgb&)>& visit) {
    const int x0 = std::max(0, r.x + static_cast<int>(r.w * fx0)), x1 = std::min(image.width, r.x + static_cast<int>(r.w * fx1));
    const int y0 = std::max(0, r.y + static_cast<int>(r.h * fy0)), y1 = std::min(image.height, r.y + static_cast<int>(r.h * fy1));
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++count) visit(Pixel(image, x, y));
    return count;
  }

  static Rgb Mean(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1) {
    Rgb sum;
    const int count = ForEach(image, r, fx0, fy0, fx1, fy1, [&](const Rgb& c) {
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
    });
    if (count == 0) return {};
    return {sum.r / count, sum.g / count, sum.b / count};
  }

  /// Pixels of white text (every channel near full) in a part of a rectangle.
  static int TextPixels(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1) {
    int white = 0;
    ForEach(image, r, fx0, fy0, fx1, fy1, [&](const Rgb& c) { white += c.lowest() > 0.75 ? 1 : 0; });
    return white;
  }

  /// Pixels of white strokes in a part of a rectangle: white pixels with at least four white
  /// neighbours among the eight around them. A glyph's strokes have them; a star (a dot of a
  /// pixel or four) never does, however many shine.
  static int StrokePixels(const backend::PngImage& image, const ScreenRect& r, double fx0, double fy0, double fx1, double fy1) {
    auto white = [&image](int x, int y) {
      return x >= 0 && y >= 0 && x < image.width && y < image.height && Pixel(image, x, y).lowest() > 0.75;
    };
    const int x0 = std::max(0, r.x + static_cast<int>(r.w * fx0)), x1 = std::min(image.width, r.x + static_cast<int>(r.w * fx1));
    const int y0 = std::max(0, r.y + static_cast<int>(r.h * fy0)), y1 = std::min(image.height, r.y + static_cast<int>(r.h * fy1));
    int strokes = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!white(x, y)) continue;
        int around = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) around += (dx || dy) && white(x + dx, y + dy) ? 1 : 0;
        strokes += around >= 4 ? 1 : 0;
      }
    return strokes;
  }

  /// A button's label is drawn, and all of it lies inside the button: white glyphs in its middle,
  /// no white stroke in the band just outside it (stars may shine there).
  static void ExpectLabelInside(const backend::PngImage& image, const ScreenRect& button, const std::string& name) {
    ASSERT_GT(button.w, 40) << name;
    ASSERT_GT(button.h, 30) << name;
    EXPECT_GT(TextPixels(image, button, 0.1, 0.25, 0.9, 0.75), 60) << name << ": no label";
    const int margin = 24;
    const ScreenRect around{button.x - margin, button.y - margin, button.w + 2 * margin, button.h + 2 * margin};
    const double fx = static_cast<double>(margin) / around.w, fy = static_cast<double>(margin) / around.h;
    const int outside = StrokePixels(image, around, 0, 0, 1, fy) + StrokePixels(image, around, 0, 1 - fy, 1, 1) +
                        StrokePixels(image, around, 0, fy, fx, 1 - fy) + StrokePixels(image, around, 1 - fx, fy, 1, 1 - fy);
    EXPECT_LT(outside, 6) << name << ": white strokes just outside the button";
    // The button's own colour fills its edges: no glyph reaches them.
    EXPECT_LT(TextPixels(image, button, 0, 0, 0.04, 1) + TextPixels(image, button, 0.96, 0, 1, 1), 4) << name;
  }

  /// The sky in a corner that no HUD covers: deep blue, not black.
  static void ExpectSky(const backend::PngImage& image, const ScreenRect& corner) {
    const Rgb mean = Mean(image, corner, 0, 0, 1, 1);
    EXPECT_GT(mean.luminance(), 0.03) << mean;
    EXPECT_GE(mean.b, mean.r) << mean;
    int dark = 0;
    const int count = ForEach(image, corner, 0, 0, 1, 1, [&](const Rgb& c) { dark += c.luminance() < 0.01 ? 1 : 0; });
    EXPECT_LT(dark, count / 10);
  }

  static int Number(const std::string& output, const std::string& word) {
    const size_t at = output.find(" " + word + " ");
    if (at == std::string::npos) return -1;
    return std::atoi(output.c_str() + at + word.size() + 2);
  }
};

// [SECTION] The battle

const SceneRun& BattleRun() {
  static const SceneRun run = Play(1, SPACETD_SOURCE_DIR "/tests/backend/window/battle-check.script", "battle", {"intro.png", "ready.png"});
  return run;
}

class Battle : public SceneCheck {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Expect(BattleRun(), {"intro.png", "ready.png"})); }
  static const backend::PngImage& Ready() { return BattleRun().pictures.at("ready.png"); }
};

TEST_F(Battle, TheSceneIsLitUnderItsSky) {
  const std::string& out = BattleRun().output;
  EXPECT_GT(Number(out, "meshDraws"), 0) << out;
  EXPECT_NE(out.find(" sky 1 "), std::string::npos) << out;
  // Above the shop's buttons on the right, below the frame counter: sky only.
  ExpectSky(Ready(), {1000, 465, 260, 60});
  // The turret on its mount, below and behind START, is lit grey metal, brighter than the sky.
  const ScreenRect mount{590, 0, 100, 40};
  const Rgb metal = Mean(Ready(), mount, 0, 0, 1, 1);
  EXPECT_GT(metal.luminance(), 0.25) << metal;
}

TEST_F(Battle, HudButtonsShowTheirColours) {
  struct Case {
    const char* picture;
    const char* rect;
    std::function<bool(const Rgb&)> colour;
    const char* what;
  };
  const Case cases[] = {
      {"ready.png", "rect Hud/Controls/Fire", [](const Rgb& c) { return c.r > c.g + 0.25 && c.r > c.b + 0.25; }, "red"},
      {"ready.png", "rect Hud/Start", [](const Rgb& c) { return c.g > c.r + 0.2 && c.g > c.b + 0.2; }, "green"},
      {"ready.png", "rect Hud/Controls/Switch",
       [](const Rgb& c) { return c.b >= c.r && c.b - c.r < 0.25 && c.luminance() > 0.15 && c.luminance() < 0.5; }, "slate grey"},
      {"intro.png", "rect Hud/Transition/Close", [](const Rgb& c) { return c.b > c.r + 0.3 && c.b > c.g + 0.1; }, "blue"},
  };
  for (const Case& c : cases) {
    const ScreenRect button = RectOf(BattleRun(), c.rect);
    // The strip below the label is the button's own colour.
    const Rgb face = Mean(BattleRun().pictures.at(c.picture), button, 0.05, 0.05, 0.95, 0.2);
    EXPECT_TRUE(c.colour(face)) << c.rect << " is not " << c.what << ": " << face;
  }
}

TEST_F(Battle, LabelsSitInsideTheirButtons) {
  for (const char* name : {"rect Hud/Controls/Fire", "rect Hud/Controls/Switch", "rect Hud/Start"})
    ExpectLabelInside(Ready(), RectOf(BattleRun(), name), name);
  ExpectLabelInside(BattleRun().pictures.at("intro.png"), RectOf(BattleRun(), "rect Hud/Transition/Close"), "OK");
}

// [SECTION] The enemy demonstration

const SceneRun& EnemyRun() {
  static const SceneRun run = Play(5, SPACETD_SOURCE_DIR "/tests/backend/window/enemy-check.script", "enemy-demo", {"battle.png"});
  return run;
}

class EnemyDemo : public SceneCheck {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Expect(EnemyRun(), {"battle.png"})); }
};

TEST_F(EnemyDemo, TheStationIsLitUnderItsSky) {
  const backend::PngImage& image = EnemyRun().pictures.at("battle.png");
  const std::string& out = EnemyRun().output;
  EXPECT_GT(Number(out, "meshDraws"), 0) << out;
  ExpectSky(image, {980, 440, 280, 260});
  // The station's core glows white in the middle of its bounds.
  const ScreenRect core = RectOf(EnemyRun(), "bounds Outpost/StationModel/Station/Core");
  ASSERT_GT(core.w, 10);
  EXPECT_GT(Mean(image, core, 0.3, 0.3, 0.7, 0.7).luminance(), 0.4);
}

// [SECTION] Deaths and the suicider's ram

const std::vector<std::string> kDeathKinds = {"CubeCharger", "Fighter", "RocketFighter", "Frigate", "RocketFrigate",
                                              "Cruiser", "Carrier", "Suicider", "Worm", "CubeSmall", "Cube", "CubeBoss"};

std::vector<std::string> DeathPictures() {
  std::vector<std::string> pictures = {"empty.png", "ram.png"};
  for (const std::string& kind : kDeathKinds) pictures.push_back("death-" + kind + ".png");
  return pictures;
}

const SceneRun& DeathsRun() {
  static const SceneRun run = Play(5, SPACETD_SOURCE_DIR "/tests/backend/window/deaths-check.script", "deaths", DeathPictures());
  return run;
}

class Deaths : public SceneCheck {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Expect(DeathsRun(), DeathPictures())); }
  static const backend::PngImage& Picture(const std::string& name) { return DeathsRun().pictures.at(name); }

  /// Where the script said a kind was on the screen just before it was struck.
  static bool Where(const std::string& kind, int& x, int& y) {
    const std::string key = "where " + kind + " ";
    const size_t at = DeathsRun().output.find(key);
    if (at == std::string::npos) return false;
    return std::sscanf(DeathsRun().output.c_str() + at + key.size(), "%d %d", &x, &y) == 2;
  }

  /// The pixels of a rectangle whose colour changed clearly between two pictures (more than a
  /// quarter of full scale, so that the twinkle of the stars does not count).
  static int Changed(const backend::PngImage& a, const backend::PngImage& b, const ScreenRect& r) {
    int changed = 0;
    for (int y = std::max(0, r.y); y < std::min(a.height, r.y + r.h); ++y)
      for (int x = std::max(0, r.x); x < std::min(a.width, r.x + r.w); ++x) {
        const Rgb p = Pixel(a, x, y), q = Pixel(b, x, y);
        changed += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3 > 0.25 ? 1 : 0;
      }
    return changed;
  }
};

TEST_F(Deaths, TheSuiciderRamsTheStationInABigExplosion) {
  const std::string& out = DeathsRun().output;
  // The ram cost the station the suicider's explosion damage and paid nothing.
  EXPECT_NE(out.find("rammed the station 1"), std::string::npos) << out;
  EXPECT_NE(out.find("damage taken 120.0"), std::string::npos) << out;
  EXPECT_NE(out.find("ship-death events 0"), std::string::npos) << out;
  // On the station, the blast shows where there was only the station before the suicider came.
  const ScreenRect core = RectOf(DeathsRun(), "bounds Outpost/StationModel/Station/Core");
  ASSERT_GT(core.w, 10);
  const ScreenRect station{core.x - 2 * core.w, core.y, core.w * 5, core.h * 4};
  EXPECT_GT(Changed(Picture("empty.png"), Picture("ram.png"), station), 30);
}

// A ship that only vanished would leave the empty sky behind: each kind leaves an explosion,
// a dissolving copy or a wreck where it died.
TEST_F(Deaths, EveryKindDiesVisiblyWhereItWas) {
  for (const std::string& kind : kDeathKinds) {
    SCOPED_TRACE(kind);
    int x = 0, y = 0;
    ASSERT_TRUE(Where(kind, x, y)) << DeathsRun().output;
    const ScreenRect place{x - 40, y - 40, 80, 80};
    EXPECT_GT(Changed(Picture("empty.png"), Picture("death-" + kind + ".png"), place), 12);  // a ship that only vanished changes none
  }
}

// [SECTION] The HUD under the settings

const SceneRun& HudRun() {
  static const SceneRun run =
      Play(1, SPACETD_SOURCE_DIR "/tests/backend/window/hud-settings-check.script", "hud-settings", {"left.png", "right.png"});
  return run;
}

class HudSettings : public SceneCheck {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Expect(HudRun(), {"left.png", "right.png"})); }
  static bool Red(const Rgb& c) { return c.r > c.g + 0.25 && c.r > c.b + 0.25; }
};

TEST_F(HudSettings, TheFireControlsMoveToTheSideTheSettingsChoose) {
  const ScreenRect fire = RectOf(HudRun(), "rect Hud/Controls/Fire");
  ASSERT_GT(fire.w, 100);
  EXPECT_LT(fire.x + fire.w, 640) << "laid out for the left hand";
  const ScreenRect mirrored{1280 - fire.x - fire.w, fire.y, fire.w, fire.h};
  const backend::PngImage& left = HudRun().pictures.at("left.png");
  const backend::PngImage& right = HudRun().pictures.at("right.png");
  EXPECT_TRUE(Red(Mean(left, fire, 0.05, 0.05, 0.95, 0.2)));
  EXPECT_FALSE(Red(Mean(left, mirrored, 0.05, 0.05, 0.95, 0.2)));
  // Right side: the same button across the screen, its label still reading the right way.
  EXPECT_TRUE(Red(Mean(right, mirrored, 0.05, 0.05, 0.95, 0.2)));
  EXPECT_FALSE(Red(Mean(right, fire, 0.05, 0.05, 0.95, 0.2)));
  ExpectLabelInside(right, mirrored, "FIRE on the right");
  // The shop's buttons go across with it, to the left edge.
  EXPECT_LT(RectOf(HudRun(), "rect Hud/Buttons2/Shop").x, 640);
}

TEST_F(HudSettings, ShowFpsShowsTheCounterAndItsSwitchHidesIt) {
  const std::string& out = HudRun().output;
  EXPECT_NE(out.find(" fps\n"), std::string::npos) << out;  // "text Hud/Fps: 12 fps"
  const ScreenRect counter = RectOf(HudRun(), "rect Hud/Fps");
  EXPECT_GT(TextPixels(HudRun().pictures.at("left.png"), counter, 0, 0, 1, 1), 20);
  EXPECT_NE(out.find("Hud/Fps: active=no"), std::string::npos) << out;
  EXPECT_LT(TextPixels(HudRun().pictures.at("right.png"), counter, 0, 0, 1, 1), 5);
}

TEST_F(HudSettings, TheTutorialArrowPointsAtStartInTheFirstRound) {
  const ScreenRect arrow = RectOf(HudRun(), "rect Hud/RoundMessage/Tutorial/Arrow");
  const ScreenRect start = RectOf(HudRun(), "rect Hud/Start");
  ASSERT_GT(arrow.w, 20);
  // Just over the button, above its middle, and drawn in the highlight yellow.
  EXPECT_GE(arrow.y, start.y + start.h);
  EXPECT_LT(arrow.y, start.y + start.h + 30);
  EXPECT_NEAR(arrow.x + arrow.w / 2, start.x + start.w / 2, 10);
  const double yellow = windowcheck::Share(HudRun().pictures.at("left.png"), arrow, [](const Rgb& c) {
    return c.r > 0.8 && c.g > 0.75 && c.b < 0.35;
  });
  EXPECT_GT(yellow, 0.15);
}

}  // namespace

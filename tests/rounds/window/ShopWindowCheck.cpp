// The shop window check: runs spacetd in a window (under Xvfb) on the battle scene with
// tests/rounds/ShopWindow.txt, which buys a turret and an upgrade with the mouse, and checks what
// it printed and the screenshots it saved: the HUD's credits caption shows the balance after
// every purchase, each purchase took its price, and each window is drawn with its list, preview,
// popup, stat bars and tiles.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/window/WindowRun.h"

namespace {

using windowcheck::MeanLuminance;
using windowcheck::Rgb;
using windowcheck::ScreenRect;
using windowcheck::Share;

const char* const kShots[] = {"shop", "replace", "upgrade", "inventory"};

struct CheckRun {
  windowcheck::WindowRun window;
  std::vector<int> balances;                 // "economy: credits N"
  std::vector<int> captions;                 // "text Hud/Resources/Credits: N"
  std::map<std::string, std::string> texts;  // the other "text <path>: <value>" lines
};

const CheckRun& TheRun() {
  static const CheckRun run = [] {
    std::vector<std::string> files;
    for (const char* name : kShots) files.push_back(std::string(name) + ".png");
    CheckRun result{windowcheck::RunInWindow(SPACETD_EXECUTABLE, SPACETD_CHECK_FOLDER, SPACETD_CHECK_SCRIPT, files, 1)};
    std::istringstream lines(result.window.output);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("economy: credits ", 0) == 0) result.balances.push_back(std::stoi(line.substr(17)));
      if (line.rfind("text ", 0) == 0) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string where = line.substr(5, colon - 5), value = line.substr(colon + 2);
        if (where == "Hud/Resources/Credits")
          result.captions.push_back(std::stoi(value));
        else
          result.texts[where] = value;
      }
    }
    return result;
  }();
  return run;
}

class ShopWindowCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const CheckRun& run = TheRun();
    ASSERT_EQ(run.window.exitCode, 0) << run.window.output;
    for (const char* name : kShots) ASSERT_GT(Shot(name).width, 0) << "no " << name << ".png\n" << run.window.output;
  }

  static const CheckRun& result() { return TheRun(); }
  static const backend::PngImage& Shot(const std::string& name) { return result().window.pictures.at(name + ".png"); }

  static ScreenRect RectOf(const std::string& path) { return windowcheck::RectOf(result().window, "rect " + path); }

  /// The inside of a preview frame, from its top and left edges.
  static ScreenRect FrameOf(const std::string& frame) {
    const ScreenRect top = RectOf(frame + "/Top"), left = RectOf(frame + "/Left");
    return {left.x + left.w, left.y, top.w - 2 * left.w, left.h};
  }

  static bool Green(const Rgb& c) { return c.g > 0.45 && c.g > c.r * 1.6 && c.g > c.b * 1.4; }
  static bool Yellow(const Rgb& c) { return c.r > 0.8 && c.g > 0.75 && c.b < 0.3; }
  // Lit model surfaces against the preview's near-black background.
  static bool Lit(const Rgb& c) { return c.luminance() > 0.18; }
};

TEST_F(ShopWindowCheck, TheCreditsCaptionShowsTheBalanceAfterEveryPurchase) {
  const std::vector<int>& balances = result().balances;
  const std::vector<int>& captions = result().captions;
  ASSERT_EQ(balances.size(), 3u) << result().window.output;
  EXPECT_EQ(captions, balances) << result().window.output;
  const int turret = std::stoi(result().texts.at("Hud/Shop/Details/Price"));
  const int damage =
      std::stoi(result().texts.at("Hud/Upgrade/StatsView/Stats/Viewport/Content/Damage per shot/Credits"));
  EXPECT_GT(turret, 0);
  EXPECT_EQ(balances[1], balances[0] - turret);
  EXPECT_EQ(balances[2], balances[1] - damage);
  EXPECT_EQ(result()
                .texts.at("Hud/Upgrade/StatsView/Stats/Viewport/Content/Damage per shot/Caption")
                .rfind("Damage per shot: ", 0),
            0u);
  EXPECT_NE(result().window.output.find("turret: Scattergun in slot 1,"), std::string::npos) << result().window.output;
}

TEST_F(ShopWindowCheck, TheShopShowsItsListTheChosenTurretAndItsBuyButton) {
  const backend::PngImage& shot = Shot("shop");
  const ScreenRect window = RectOf("Hud/Shop/BackTop");
  EXPECT_GE(window.w, 1200);
  // The window's own dark backdrop, with the entries drawn on it.
  EXPECT_LT(MeanLuminance(shot, RectOf("Hud/Shop/List")), 0.25);
  EXPECT_GT(Share(shot, RectOf("Hud/Shop/List"), [](const Rgb& c) { return c.luminance() > 0.6; }), 0.01);
  EXPECT_GT(Share(shot, FrameOf("Hud/Shop/Details/PreviewFrame"), Lit), 0.04) << "no turret in the preview";
  EXPECT_GT(Share(shot, RectOf("Hud/Shop/Details/Buy"), Green), 0.5);
  // The chosen filter tab (the first, in the backdrop's strip above the list) is highlighted.
  EXPECT_GT(Share(shot, {window.x + 20, window.y + 40, 120, 30}, Yellow), 0.4);
}

TEST_F(ShopWindowCheck, AReplacementAsksFirstOverADimmedShop) {
  const ScreenRect list = RectOf("Hud/Shop/List");
  const ScreenRect dimmed{list.x, list.y, 200, list.h};  // left of the popup
  EXPECT_LT(MeanLuminance(Shot("replace"), dimmed), MeanLuminance(Shot("shop"), dimmed) * 0.8);
  EXPECT_GT(Share(Shot("replace"), RectOf("Hud/Shop/Popup/Replace/Yes"), Green), 0.5);
}

TEST_F(ShopWindowCheck, TheUpgradeWindowShowsStatBarsAndTheTurret) {
  const backend::PngImage& shot = Shot("upgrade");
  EXPECT_GT(Share(shot, RectOf("Hud/Upgrade/StatsView/Stats"), Yellow), 0.005);
  EXPECT_GT(Share(shot, RectOf("Hud/Upgrade/StatsView/Stats"), Green), 0.01);  // the buy buttons
  // The turret turns in its preview, so its lit share depends on the moment of the shot (about
  // 0.03 to 0.08); an empty preview has none.
  EXPECT_GT(Share(shot, FrameOf("Hud/Upgrade/PreviewFrame"), Lit), 0.015) << "no turret in the preview";
}

TEST_F(ShopWindowCheck, TheInventoryShowsItsTilesAndTheChosenTurret) {
  const backend::PngImage& shot = Shot("inventory");
  // Three tiles (slot 1, the replaced turret, slot 3) and the new one, on the dark tile area.
  const ScreenRect tiles = RectOf("Hud/Inventory/Items");
  EXPECT_GT(Share(shot, tiles, [](const Rgb& c) { return c.b > 0.3 && c.b > c.r * 1.5; }), 0.04);
  EXPECT_GT(Share(shot, FrameOf("Hud/Inventory/Details/PreviewFrame"), Lit), 0.015) << "no turret in the preview";
  // An unmounted turret can always be sold.
  EXPECT_GT(
      Share(shot, RectOf("Hud/Inventory/Details/Sell"), [](const Rgb& c) { return c.r > 0.55 && c.r > c.g * 1.8; }),
      0.5);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TheRun();
  return RUN_ALL_TESTS();
}

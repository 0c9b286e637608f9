// The settings' Show FPS, Left/Right side and Control panel indent in each game scene the player
// reaches: the frame counter is shown exactly when Show FPS is on, and the fire control stands
// on the side of the hand the settings name, moved in from that edge by the indent.
#include <string>

#include "core/CombatFixture.h"
#include "frontend/LanguageManager.h"
#include "frontend/SettingsFlat.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIPath.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

class HandedScenesTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    Restart();
  }
  void TearDown() override {
    Restart();
    engine::Resources::SetRoot("");
    CombatTest::TearDown();
  }
  void Restart() {
    NewRun();
    engine::PlayerPrefs::Reset();
    SettingsFlat::Reset();
    LanguageManager::Reset();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    RegisterScenes();
  }
  // What the settings window saved in an earlier run.
  static void Stored(bool lefthanded, bool indent, bool showFps) {
    engine::PlayerPrefs::SetInt("GraphicsQuality", 5);
    engine::PlayerPrefs::SetInt("Lefthanded", lefthanded ? 1 : 0);
    engine::PlayerPrefs::SetInt("ControlPanelIndent", indent ? 1 : 0);
    engine::PlayerPrefs::SetInt("ShowFPS", showFps ? 1 : 0);
  }
  static bool Active(const std::string& path) {
    engine::GameObject* object = engine::UIPath::Find(path, true);
    return object && object->activeInHierarchy();
  }
};

TEST_F(HandedScenesTest, EachGameSceneFollowsShowFpsTheSideAndTheIndent) {
  // The fire controls stand 60 (battle: 170 from the edge to the middle of 220), 50 (match: 150
  // to the middle of 200) and 45 (second campaign's turret view: 130 to the middle of 170) in from
  // the screen's edge; the indent adds 50 on that side.
  struct Scene {
    int index;
    const char* counter;
    const char* fire;
    float edge;
  } scenes[] = {{kBattleSceneIndex, "Hud/Fps", "Hud/Controls/Fire", 60},
                {kMatchSceneIndex, "Match/Hud/Lag", "Match/Controls/Fire", 50},
                {kCampaign2SceneIndex, "Hud/Fps", "Hud/Controls/Fire", 45}};
  struct Settings {
    bool lefthanded, indent, showFps;
  } settings[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, true}};
  for (const Scene& scene : scenes) {
    for (const Settings& s : settings) {
      SCOPED_TRACE("scene " + std::to_string(scene.index) + (s.lefthanded ? ", left" : ", right") +
                   (s.indent ? ", indent" : "") + (s.showFps ? ", fps" : ""));
      Restart();
      Stored(s.lefthanded, s.indent, s.showFps);
      ASSERT_TRUE(engine::SceneManager::LoadScene(scene.index));
      for (int i = 0; i < 3; ++i) engine::World::Frame(1.0 / 60.0);
      ASSERT_NE(engine::UIPath::Find(scene.counter, true), nullptr);
      EXPECT_EQ(Active(scene.counter), s.showFps);
      engine::GameObject* fire = engine::UIPath::Find(scene.fire, true);
      ASSERT_NE(fire, nullptr);
      const engine::Rect rect = engine::RectTransform::Of(fire)->GetWorldRect();
      const float edge = scene.edge + (s.indent ? 50 : 0);
      if (s.lefthanded)
        EXPECT_NEAR(rect.xMin(), edge, 0.5f);
      else
        EXPECT_NEAR(rect.xMax(), 1280 - edge, 0.5f);
    }
  }
}

}  // namespace
}  // namespace spacetd::test

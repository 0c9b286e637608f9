// The main menu scene played headless as a player would: the first frame shows the main menu,
// a new campaign goes through the loading screen into round 1, and saves made in a running game
// come back from the load window after a restart with everything the game had.
#include <sstream>
#include <string>
#include <vector>

#include "core/CombatFixture.h"
#include "campaign2/Campaign2.h"
#include "frontend/SaveSystem2.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "frontend/AppRater.h"
#include "frontend/CheckPrefs.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "frontend/MenuController.h"
#include "frontend/MenuLoader.h"
#include "frontend/PageSettings.h"
#include "frontend/SettingsFlat.h"
#include "frontend/VersionUpdater.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Resources.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

// Plays the menu and battle scenes without a window: a test loads a scene, lets a few frames pass,
// taps elements by their UI path, and reads the outcome from the interface, the static game state
// or the save file. Restart stands for closing the game and starting it again, so what a test
// finds after it must have come from files. ThroughTheLoadingScreen expects a load that has
// already begun, and OpenMenuAndLoad joins the steps from the menu to a running battle.
class MenuSceneTest : public CombatTest {
 protected:
  // Restart comes last because it sets the asset root and registers the scenes, without which
  // LoadScene in the tests would have nothing to load.
  void SetUp() override {
    CombatTest::SetUp();
    Restart();
  }
  // Restart drops what the test left in the static classes, but it also sets the asset root, so
  // the root has to be cleared after it and not before.
  void TearDown() override {
    Restart();
    engine::Resources::SetRoot("");
    CombatTest::TearDown();
  }

  /// A new run of the game: nothing kept in memory, the files stay.
  void Restart() {
    NewRun();
    // Preferences kept in memory are forgotten here. A test that wants a value to reach the next
    // run must call PlayerPrefs::Save first, as the hint test does.
    engine::PlayerPrefs::Reset();
    SettingsFlat::Reset();
    LanguageManager::Reset();
    DarkLoader::Reset();
    AppRater::Reset();
    VersionUpdater::Reset();
    PageSettings::Reset();
    SaveSystem2::Reset();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    RegisterScenes();
  }
  // The step is fixed at 1/60 s, so 60 frames make one second of game time and the waits below are
  // counted in frames, not in real time.
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  static std::string SceneName() {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene ? scene->name() : "";
  }
  // The first check tells a path that does not exist from an element that is there but cannot be
  // clicked. An ASSERT here leaves just this helper, so the calling test goes on after a failed
  // tap.
  static void Tap(const std::string& path) {
    ASSERT_TRUE(engine::UIPath::Find(path)) << path;
    ASSERT_TRUE(engine::UITest::Click(path)) << path;
  }
  // Waits for the loading screen's bar to fill, then presses continue and lets it fade.
  static void ThroughTheLoadingScreen() {
    const std::string button = "CanvasFader/DarkFader/Continue";
    // Waits at most 60 * 20 = 1200 frames, which is 20 seconds of game time, and ends as soon as
    // the caption changes. The check after the loop tells success from a wait that ran out.
    for (int i = 0; i < 60 * 20 && engine::UITest::TextOf(button) != "Completed"; ++i) Frames(1);
    ASSERT_EQ(engine::UITest::TextOf(button), "Completed");
    Tap(button);
    for (int i = 0; i < 60 * 10 && DarkLoader::AreWeFading(); ++i) Frames(1);
    ASSERT_FALSE(DarkLoader::AreWeFading());
  }
  // The pattern may end in an asterisk because a row's name goes on after the save's name. The
  // frames between the taps give the window time to build its rows before one of them is looked
  // up.
  static void OpenMenuAndLoad(const std::string& rowPattern) {
    ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
    Frames(2);
    Tap("Menu/Main/Load");
    Frames(3);
    Tap("Menu/Load/Body/List/Viewport/Content/" + rowPattern + "/Load");
    ThroughTheLoadingScreen();
    ASSERT_EQ(SceneName(), "Battle");
    Frames(2);
  }
};

// The language is changed while the menu is open, and its captions must follow without loading the
// scene again.
TEST_F(MenuSceneTest, TheGameStartsAtTheMainMenuInTheChosenLanguage) {
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  EXPECT_EQ(SceneName(), "Menu");
  EXPECT_TRUE(engine::UITest::IsVisible("Menu/Main/NewGame"));
  EXPECT_EQ(engine::UITest::TextOf("Menu/Main/NewGame"), "NEW GAME");
  Tap("Menu/Languages/Russian");
  EXPECT_EQ(LanguageManager::currentLang, LanguageManager::kRussian);
  EXPECT_EQ(engine::UITest::TextOf("Menu/Main/NewGame"), "НОВАЯ ИГРА");
  EXPECT_NE(engine::UITest::TextOf("Menu/Languages/Title"), "Language");
}

// A copy of the game without pages.json: the privacy button and the rate prompt's Rate now say,
// in each of the four languages, that the page is not set, and nothing is opened or stored.
TEST_F(MenuSceneTest, WithoutPageSettingsThePageButtonsSayThePageIsNotSet) {
  std::vector<std::string> opened;
  // Collects addresses instead of handing them to a browser. The callback refers to a local
  // vector, so it is removed at the end of the test.
  engine::Application::urlOpener = [&](const std::string& url) { opened.push_back(url); };
  // The seventh launch, long after the first: the rate prompt is due.
  engine::PlayerPrefs::SetString("first_day", "2020-01-01");
  // The menu counts its own launch when it loads, so a stored 6 becomes 7, the launch at which the
  // prompt is due.
  engine::PlayerPrefs::SetInt("launch_count", 6);
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  ASSERT_TRUE(engine::UITest::IsVisible("Menu/RateUs"));
  const struct {
    const char* button;
    const char* line;
  } languages[] = {{"English", "This page is not set in this copy of the game."},
                   {"Russian", "Адрес этой страницы не задан в этой копии игры."},
                   {"German", "Die Adresse dieser Seite ist in dieser Kopie des Spiels nicht eingestellt."},
                   {"Italian", "L'indirizzo di questa pagina non è impostato in questa copia del gioco."}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.button);
    Tap(std::string("Menu/Languages/") + language.button);
    Tap("Menu/RateUs/RateNow");
    EXPECT_EQ(engine::UITest::TextOf("Menu/RateUs/Answer"), language.line);
    EXPECT_TRUE(engine::UITest::IsVisible("Menu/RateUs/Answer"));
    // The prompt has to stay open after the refusal, since the next pass taps Rate now in it
    // again.
    EXPECT_TRUE(engine::UITest::IsVisible("Menu/RateUs"));
  }
  // A stored "rated" would keep the prompt from coming back, so a press that could open no page
  // must not leave one.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("rated"));
  Tap("Menu/RateUs/Later");
  Tap("Menu/Main/Privacy");
  for (const auto& language : languages) {
    SCOPED_TRACE(language.button);
    Tap(std::string("Menu/Languages/") + language.button);
    Tap("Menu/Privacy/PrivacyPolicy");
    EXPECT_EQ(engine::UITest::TextOf("Menu/Privacy/Error"), language.line);
  }
  EXPECT_TRUE(opened.empty());
  engine::Application::urlOpener = nullptr;
}

TEST_F(MenuSceneTest, ANewCampaignStartsRoundOneWithTheNickname) {
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  Tap("Menu/Main/NewGame");
  Tap("Menu/NewGame/Campaign");
  // The first tap comes with no nickname and must not start a load; the same button works once a
  // name has been entered.
  EXPECT_FALSE(DarkLoader::AreWeFading()) << "no nickname yet";
  engine::UIPath::Find<engine::InputField>("Menu/NewGame/Name")->SetText("  Вася  ");
  Tap("Menu/NewGame/Campaign");
  ASSERT_TRUE(DarkLoader::AreWeFading());
  ThroughTheLoadingScreen();
  EXPECT_EQ(SceneName(), "Battle");
  EXPECT_EQ(PlayerController::NickName, "Вася");
  // Both indexes count from zero, so 0 and 0 mean the first round of the first level.
  EXPECT_EQ(WaveSpawner::levelIndex, 0);
  EXPECT_EQ(WaveSpawner::roundIndex, 0);
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastNickname"), "Вася");
}

TEST_F(MenuSceneTest, ManualSavesAndAutosavesComeBackAfterARestart) {
  ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
  Frames(2);
  PlayerController::NickName = "Ace";
  PlayerController::Credits = 1234;
  PlayerController::Crystals = 56;
  WaveSpawner::roundIndex = 1;
  Station* station = PlayerController::instance()->station.Get();
  ASSERT_TRUE(station);
  station->hull.level = 3;
  station->repair.level = 2;
  station->ApplyUpgrades();
  UpgradeTurret* turret = PlayerController::turretArray[0].Get();
  ASSERT_TRUE(turret);
  // Kept as a copy, to be compared after the scene with this turret has been replaced.
  const std::string turretName = turret->gameObject()->name;
  turret->damage.level = 4;
  turret->fireRate.level = 1;

  // The pause menu's save window names a manual save; an empty name writes nothing.
  Tap("PauseCanvas/MenuButton");
  Tap("PauseCanvas/PauseMenu/Frame/Buttons/Save");
  auto* name = engine::UIPath::Find<engine::InputField>("PauseCanvas/SaveWindow/Frame/Name");
  ASSERT_TRUE(name);
  name->SetText("   ");
  Tap("PauseCanvas/SaveWindow/Frame/Save");
  EXPECT_TRUE(SaveSystem::listSaves.stateList.empty());
  // The refused attempt left the window open, so the same field is filled again. The blanks around
  // the name are trimmed before it is stored.
  name->SetText(" Mine ");
  Tap("PauseCanvas/SaveWindow/Frame/Save");
  ASSERT_EQ(SaveSystem::listSaves.stateList.size(), 1u);
  EXPECT_EQ(SaveSystem::listSaves.stateList[0]->name.value_or(""), "Mine");
  // The round index is 1 at this point. The manual save brings back 1, while this save of a
  // finished round comes back as 2.
  ASSERT_TRUE(SaveSystem::AutoSave(SaveSystem::kAfterFinish, true));

  struct Case {
    const char* row;
    int round;  // an autosave after a finished round goes on with the next one
  };
  for (const Case& c : {Case{"Mine*", 1}, Case{"After finish*", 2}}) {
    SCOPED_TRACE(c.row);
    // Run before each load, so that values such as 1234 credits cannot be left over from the first
    // game or from the previous row.
    Restart();
    OpenMenuAndLoad(c.row);
    EXPECT_EQ(PlayerController::NickName, "Ace");
    EXPECT_EQ(PlayerController::Credits, 1234);
    EXPECT_EQ(PlayerController::Crystals, 56);
    EXPECT_EQ(WaveSpawner::roundIndex, c.round);
    // The station and the turret are looked up afresh, because the pointers taken before the
    // restart belong to the earlier scene.
    Station* loaded = PlayerController::instance()->station.Get();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->hull.level, 3);
    EXPECT_EQ(loaded->repair.level, 2);
    UpgradeTurret* slot = PlayerController::turretArray[0].Get();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->gameObject()->name, turretName);
    EXPECT_EQ(slot->damage.level, 4);
    EXPECT_EQ(slot->fireRate.level, 1);
  }
}

TEST_F(MenuSceneTest, DeletingARowRemovesTheSaveFromTheFile) {
  ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
  Frames(2);
  ASSERT_TRUE(SaveSystem::PlayerSave("Keep"));
  ASSERT_TRUE(SaveSystem::PlayerSave("Drop"));
  // After the restart the menu has to build its rows from the save file and not from the list
  // still in memory.
  Restart();
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  Tap("Menu/Main/Load");
  Frames(3);
  Tap("Menu/Load/Body/List/Viewport/Content/Drop*/Delete");
  Frames(2);
  EXPECT_FALSE(engine::UIPath::Find("Menu/Load/Body/List/Viewport/Content/Drop*"));
  // Reads the file directly, past the list in memory, so a deletion that removed just the row on
  // screen would be noticed.
  PlayerStateList onDisk = PlayerStateList::LoadFromFile(SaveSystem::FilePath());
  ASSERT_EQ(onDisk.stateList.size(), 1u);
  EXPECT_EQ(onDisk.stateList[0]->name.value_or(""), "Keep");
}

TEST_F(MenuSceneTest, TheSecondTabListsAndLoadsSecondCampaignSaves) {
  auto save = std::make_shared<tavro::CampaignState>();
  save->name = "Flagship";
  save->nickName = "Ace";
  save->dateTime = "2026-12-01 10:00:00";
  // Stored level and round count from zero, so 1 and 3 give the title "2 - 4 Flagship".
  save->level = 1;
  save->round = 3;
  save->credits = 900;
  SaveSystem2::Init();
  ASSERT_TRUE(SaveSystem2::AddState(save));
  Restart();
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  Tap("Menu/Main/Load");
  Frames(2);
  Tap("Menu/Load/Tabs/Campaign2");
  Frames(2);
  // Tapping the tab stores its index, which the next test uses to open the window on that tab.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LoadTab"), 1);
  const std::string row = "Menu/Load/Body/List/Viewport/Content/Flagship*";
  ASSERT_TRUE(engine::UIPath::Find(row));
  EXPECT_EQ(engine::UITest::TextOf(row + "/Title"), "2 - 4 Flagship");
  Tap(row + "/Load");
  ASSERT_TRUE(Campaign2::LoadedState);
  EXPECT_EQ(Campaign2::LoadedState->name.value_or(""), "Flagship");
  EXPECT_TRUE(DarkLoader::AreWeFading());
  // The test stops while the screen is still fading, before a battle starts. LoadedState is
  // static, so it is cleared here to keep it from reaching a later test.
  Campaign2::LoadedState = nullptr;
}

TEST_F(MenuSceneTest, TheRememberedTabOpensFirst) {
  engine::PlayerPrefs::SetInt("LoadTab", 1);
  ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
  Frames(2);
  Tap("Menu/Main/Load");
  Frames(2);
  auto* loader = engine::UIPath::Find<MenuLoader>("Menu/Load");
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->tabIndex, 1);
  // The two flags tell which list has been built. With tab 1 remembered it is the second one, and
  // the first stays unbuilt.
  EXPECT_TRUE(loader->init2);
  EXPECT_FALSE(loader->init);
}

// The hint beside NEW GAME: on the first three runs, once a run (gone when the menu comes back
// in the same run), and in the language of the menu.
TEST_F(MenuSceneTest, TheNewGameHintShowsOnceARunOnTheFirstThreeRuns) {
  // activeInHierarchy also covers the parents, so a hint that is switched on under a hidden panel
  // does not count as shown.
  auto hintShown = [] {
    engine::GameObject* hint = engine::UIPath::Find("Menu/Main/Hint", true);
    return hint && hint->activeInHierarchy();
  };
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE(run);
    Restart();
    // Holds the hints already shown in the current run. Clearing it together with the restart
    // makes this pass a new run.
    CheckPrefs::exeNames.clear();
    ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
    Frames(2);
    EXPECT_EQ(hintShown(), run <= 3);
    if (run == 1) {
      EXPECT_EQ(engine::UITest::TextOf("Menu/Main/Hint/Text"), "New here? Start with NEW GAME");
      Tap("Menu/Languages/German");
      EXPECT_EQ(engine::UITest::TextOf("Menu/Main/Hint/Text"), "Neu hier? Beginne mit NEUES SPIEL");
      // Loads the menu again without a restart, so the run is the same and the hint has had its
      // turn.
      ASSERT_TRUE(engine::SceneManager::LoadScene(kMenuSceneIndex));
      Frames(2);
      EXPECT_FALSE(hintShown());
    }
    // The counter must be in the file before the next pass resets the preferences in memory, or
    // each run would look like the first.
    ASSERT_TRUE(engine::PlayerPrefs::Save());  // the run ends
  }
  // The fourth run shows nothing and does not raise the counter, so it ends at 3.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("hint_new_game", 0), 3);
}

}  // namespace
}  // namespace spacetd::test

// The battle HUD's level and round select window, the defeat window and the error popup.
#include <gmock/gmock.h>

#include <cmath>

#include "RoundsFixture.h"
#include "core/HalloweenFilter.h"
#include "rounds/PlayerController.h"
#include "core/Station.h"
#include "core/Notifier.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "rounds/DefeatWindow.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/LevelWindow.h"
#include "rounds/NotifyWindow.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

// Drives the battle HUD's windows through UI paths, as taps would, and then compares what is on
// screen with the static campaign state in WaveSpawner and the engine's clock. Each fixture builds
// on RoundsTest, which loads the battle scene. The tests set the static progress first and open
// the window afterwards, so the window meets the state under test. Where a button is hidden or a
// scene load would end the test, they call the handler directly or swap a static hook. Such hooks
// outlive a test, so the fixtures put them back in TearDown.
class LevelWindowTest : public RoundsTest {
 protected:
  void SetUp() override {
    RoundsTest::SetUp();
    // Three levels of 3, 4 and 7 rounds: global indices 0-2, 3-6 and 7-13.
    std::vector<std::unique_ptr<LevelProfile>> levels;
    levels.push_back(MakeLevel("First", 3));
    levels.push_back(MakeLevel("Second", 4));
    levels.push_back(MakeLevel("Third", 7));
    UseLevels(std::move(levels));
    CloseStory();
  }
  // The second argument lets the lookup find inactive objects too, so the window can be read while
  // it is closed.
  static LevelWindow& Window() { return *engine::UIPath::Find<LevelWindow>("Hud/LevelWindow", true); }
  static RoundItem& Round(int global) {
    return *engine::UIPath::Find<RoundItem>("ButtonRound" + std::to_string(global), true);
  }
  // A path that finds nothing also counts as not shown, so a false result alone does not prove
  // that the object exists.
  static bool Shown(const std::string& path) {
    engine::GameObject* object = engine::UIPath::Find(path, true);
    return object && object->activeInHierarchy();
  }
  // Tap already runs one frame, so three frames pass before a test reads the window.
  void Open() {
    Tap("Hud/SelectLevel");
    context.RunFrames(2);
  }
  /// Taps a round button and reports whether the play button is offered for it.
  bool Playable(int global) {
    // The tap also changes the window's selection, so a caller that loops over rounds leaves the
    // last one selected.
    Tap("ButtonRound" + std::to_string(global));
    return Shown("Hud/LevelWindow/Select");
  }
};

TEST_F(LevelWindowTest, OnlyTheFurthestRoundAndTheFourBeforeItAcrossLevelsCanBePlayed) {
  WaveSpawner::maxLevelIndex = 2;
  WaveSpawner::maxRoundIndex = 1;  // the furthest is global round 8
  Open();
  ASSERT_TRUE(Shown("Hud/LevelWindow"));
  EXPECT_EQ(Window().PlayerRoundIndex, 8);
  // Unlocked and playable are separate things. Rounds 0 to 3 have been reached and are not locked,
  // but they lie more than four behind round 8 (8 - 4 = 4), so selecting them offers no play
  // button.
  for (int global = 0; global <= 8; ++global) {
    SCOPED_TRACE(global);
    EXPECT_FALSE(Round(global).locked);
    EXPECT_EQ(Playable(global), global > 3);  // 4, 5, 6 of the second level and 7, 8 of the third
  }
  for (int global = 9; global <= 13; ++global) {
    SCOPED_TRACE(global);
    EXPECT_TRUE(Round(global).locked);
    EXPECT_FALSE(Round(global).button->interactable());
    EXPECT_TRUE(Round(global).objLock->activeSelf());
  }
  EXPECT_EQ(Window().levelList.size(), 3u);
  // The object's name carries the level number counted from one, so the level at index 2 is "Level
  // 3".
  EXPECT_NE(engine::UIPath::Find("Hud/LevelWindow/Levels/Viewport/Content/Level 3 - Third", true), nullptr);
}

TEST_F(LevelWindowTest, PlayingARoundOfAnotherLevelMovesTheCampaignAndChangesTheLook) {
  // The furthest round is global 3 + 3 = 6, which puts the playable range at 2 to 6 and leaves
  // round 5 inside it.
  WaveSpawner::maxLevelIndex = 1;
  WaveSpawner::maxRoundIndex = 3;
  Open();
  EXPECT_TRUE(Round(0).IsSelected());  // the current round, preselected
  Tap("ButtonRound5");                 // level 2, round 3
  EXPECT_TRUE(Round(5).IsSelected());
  EXPECT_FALSE(Round(0).IsSelected());
  Tap("Hud/LevelWindow/Select");
  EXPECT_FALSE(Shown("Hud/LevelWindow"));
  EXPECT_EQ(WaveSpawner::levelIndex, 1);
  // Global round 5 less the three rounds of the first level gives round index 2, which the caption
  // shows counted from one as #3.
  EXPECT_EQ(WaveSpawner::roundIndex, 2);
  EXPECT_EQ(engine::UIPath::Find<engine::Text>("Hud/Caption")->text, "Second, Round #3");
  EXPECT_TRUE(Shown("Hud/Fade"));
  // 2.5 seconds are 150 frames of 1/60 s, enough for the fade to have ended before the next
  // checks.
  context.RunSeconds(2.5);
  // A fade to a later round ends with the round information, not the level's message.
  EXPECT_FALSE(Shown("Hud/Fade"));
  EXPECT_FALSE(Shown("Hud/Transition"));
}

TEST_F(LevelWindowTest, TheCurrentRoundClosesTheWindowAndRoundOneOfTheSameLevelShowsItsStartMessage) {
  WaveSpawner::maxLevelIndex = 0;
  WaveSpawner::maxRoundIndex = 2;
  // Global round 2 is now both the current and the furthest round, so opening the window
  // preselects it and Select can be tapped straight away.
  WaveSpawner::roundIndex = 2;
  Open();
  Tap("Hud/LevelWindow/Select");  // the current round
  EXPECT_FALSE(Shown("Hud/LevelWindow"));
  EXPECT_FALSE(Shown("Hud/Fade"));
  EXPECT_FALSE(Shown("Hud/Transition"));
  EXPECT_EQ(WaveSpawner::roundIndex, 2);

  Open();
  Tap("ButtonRound0");
  Tap("Hud/LevelWindow/Select");
  EXPECT_EQ(WaveSpawner::roundIndex, 0);
  EXPECT_FALSE(Shown("Hud/Fade"));
  ASSERT_TRUE(Shown("Hud/Transition"));
  // MakeLevel builds this message as the level's name plus " begins". Only the ending is compared,
  // so text in front of it does not matter.
  EXPECT_THAT(engine::UIPath::Find<engine::Text>("Hud/Transition/Text")->text, testing::EndsWith("First begins"));
}

TEST_F(LevelWindowTest, StarsAndScoresOfThisPlayersBestsAndTheDetailsOfTheOnlineBest) {
  // Both records share their details and differ only in score and device id, so the scores below
  // tell which record a label was filled from.
  auto stat = [](int score, const std::string& id) {
    auto result = std::make_shared<RoundStat>();
    result->score = score;
    result->device_id = id;
    result->nickName = "Ace";
    result->killed = 12;
    result->accuracy = 0.456f;
    result->time = 125.7f;
    return result;
  };
  LevelStatsManager::UpdateCampaignRound(0, 1, stat(850, PlayerController::Player_ID));
  LevelStatsManager::UpdateBestCampaignRound(0, 1, stat(1000, "someone else"), true);
  // Makes rounds 0 to 2 reached, so round 2 is unlocked without having a record.
  WaveSpawner::maxRoundIndex = 2;
  Open();
  RoundItem& played = Round(1);
  EXPECT_TRUE(played.objStars->gameObject()->activeSelf());
  EXPECT_EQ(played.textScore->text, "850");
  // Lit stars are the active children of objStars; a score of 850 lights two of them.
  int stars = 0;
  for (int i = 0; i < played.objStars->childCount(); ++i) stars += played.objStars->GetChild(i)->gameObject()->activeSelf();
  EXPECT_EQ(stars, 2);
  EXPECT_FALSE(Round(2).objStars->gameObject()->activeSelf());  // reached, never played
  Tap("ButtonRound1");
  ASSERT_TRUE(Shown("Hud/LevelWindow/Details"));
  EXPECT_EQ(Window().textBestScore->text, "1000");
  EXPECT_EQ(Window().textBestAccuracy->text, "46%");
  // The time of 125.7 s drops its fraction: 125 s are 2 minutes and 5 seconds. The accuracy of
  // 0.456 above is rounded instead, to 46%.
  EXPECT_EQ(Window().textBestTime->text, "2:05");
  EXPECT_FALSE(Window().objBestFlash->activeSelf());
  EXPECT_EQ(Window().textLastScore->text, "850");
  Tap("ButtonRound2");
  EXPECT_FALSE(Shown("Hud/LevelWindow/Details"));  // no online best
}

TEST_F(LevelWindowTest, TheScrollOffsetStaysANumberForLevelsOfFewerThanTenRounds) {
  LevelWindow& window = Window();
  for (int rounds : {1, 4, 5, 9, 10, 20}) {
    SCOPED_TRACE(rounds);
    // Each round of a level is tried, the first and the last included, because a division by zero
    // could show up at just one of them. isfinite rejects infinity as well as NaN.
    for (int round = 0; round < rounds; ++round) EXPECT_TRUE(std::isfinite(window.ScrollOffset(0.5f, round, rounds, 1000)));
  }
  // Ten rounds or more spread the rows over the row height as before.
  EXPECT_FLOAT_EQ(window.ScrollOffset(0, 15, 20, 1000), 3 * 164.0f / 3);
  EXPECT_FLOAT_EQ(window.ScrollOffset(0, 7, 9, 1000), 164.0f);
}

TEST_F(LevelWindowTest, AfterTheLastLevelNothingIsPreselectedAndTheFurthestIsTheCampaignsLastRound) {
  // Index 3 is one past the last of the three levels, the state of a finished campaign. There is
  // no current round to preselect, and the furthest is clamped to 3 + 4 + 7 - 1 = 13.
  WaveSpawner::levelIndex = WaveSpawner::maxLevelIndex = 3;
  WaveSpawner::roundIndex = WaveSpawner::maxRoundIndex = 0;
  Open();
  EXPECT_EQ(Window().PlayerRoundIndex, 13);
  EXPECT_EQ(Window().selectedRound(), nullptr);
  EXPECT_FALSE(Shown("Hud/LevelWindow/Select"));
  // The button is hidden here, so the handler is called directly.
  Window().ButtonSelect();  // nothing selected: the negative sound and nothing else
  EXPECT_TRUE(Shown("Hud/LevelWindow"));
  EXPECT_EQ(WaveSpawner::levelIndex, 3);
}

TEST_F(LevelWindowTest, ARefusedLevelKeepsItsPlaceAndOffersNoRound) {
  LevelProfile* broken = LevelLibrary::GetInstance()->levelList[1];
  // The refused level still takes up global indices 3 to 6, so the third level starts at 7 as
  // before. With the progress set below, the furthest round is 7 + 3 = 10, and its predecessors in
  // the refused level stay locked all the same.
  broken->refused = true;
  WaveSpawner::maxLevelIndex = 2;
  WaveSpawner::maxRoundIndex = 3;
  Open();
  for (int global = 3; global <= 6; ++global) EXPECT_TRUE(Round(global).locked) << global;
  EXPECT_FALSE(Round(7).locked);
  broken->refused = false;
}

// [SECTION] Defeat

class DefeatWindowTest : public RoundsTest {
 protected:
  // The tests install hooks that refer to a local vector, which is gone by now, so the real loader
  // is put back before anything else can load a scene. Clearing the static profile ends survival
  // for the next test.
  void TearDown() override {
    DefeatWindow::loadScene = [](const std::string& scene, bool) { engine::SceneManager::LoadScene(scene); };
    DynamicSpawner::SetProfile(nullptr);
    RoundsTest::TearDown();
  }
  static DefeatWindow& Defeat() { return *engine::UIPath::Find<DefeatWindow>("Hud/Defeat", true); }
  // Polls for up to 600 frames, or 10 seconds, and stops on the first frame that shows the window,
  // so waits that follow count from the start of the slowdown. A failed ASSERT here leaves only
  // this helper, not the calling test.
  void LoseTheStation() {
    PlayerController::instance()->station->AddDamage(EOwner::Fighter, EDamageType::Hit, 1e9f, nullptr);
    for (int frame = 0; frame < 10 * 60 && !Defeat().gameObject()->activeSelf(); ++frame) context.RunFrames(1);
    ASSERT_TRUE(Defeat().gameObject()->activeSelf());
  }
};

TEST_F(DefeatWindowTest, TheGameSlowsToAStandstillOverOneSecondAndAnyButtonRestoresIt) {
  CloseStory();
  const float step = engine::Time::fixedDeltaTime();
  const float lost = engine::Time::time();
  LoseTheStation();
  EXPECT_GE(engine::Time::time(), lost + 4.9f);  // after the HUD's delay
  // Thirty frames take half of the one-second slowdown. The tolerance of 0.03 allows for a little
  // under two frames of 1/60 each.
  context.RunSeconds(0.5);
  EXPECT_NEAR(engine::Time::timeScale(), 0.5f, 0.03f);
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), step * engine::Time::timeScale(), 1e-4f);
  EXPECT_FALSE(DefeatWindow::paused);
  // Now 1.1 seconds in, past the end of the slowdown. At a time scale of zero the fixed step is
  // back at its full length rather than zero.
  context.RunSeconds(0.6);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), step);
  EXPECT_TRUE(DefeatWindow::paused);
  // The campaign panel, not survival's.
  EXPECT_TRUE(engine::UIPath::Find("Hud/Defeat/Campaign")->activeInHierarchy());
  EXPECT_FALSE(engine::UIPath::Find("Hud/Defeat/Survival", true)->activeInHierarchy());

  std::vector<std::string> loads;
  // Recording the load instead of doing it keeps the scene alive, so the clock can be checked
  // after the tap. The suffix makes the autoload flag part of the comparison.
  DefeatWindow::loadScene = [&loads](const std::string& scene, bool autoload) {
    loads.push_back(scene + (autoload ? " auto" : ""));
  };
  Tap("Hud/Defeat/Menu");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), step);
  EXPECT_FALSE(DefeatWindow::paused);
  EXPECT_EQ(loads, (std::vector<std::string>{"Menu auto"}));
}

TEST_F(DefeatWindowTest, TryAgainInTheCampaignReplaysTheRoundAndInSurvivalAFreshDifficulty) {
  CloseStory();
  std::vector<std::string> loads;
  DefeatWindow::loadScene = [&loads](const std::string& scene, bool) { loads.push_back(scene); };
  LoseTheStation();
  // The button must restore the clock from a half-finished slowdown too, not only from the
  // standstill.
  context.RunSeconds(0.3);  // mid-slowdown
  Tap("Hud/Defeat/TryAgain");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(DynamicSpawner::IsSurvival());  // the campaign stays the campaign
  EXPECT_EQ(loads, (std::vector<std::string>{"Battle"}));

  DifficultProfile listed;
  listed.name = "Medium";
  DynamicSpawner::profiles = {listed};
  // A copy, so that its progress to round 7 leaves the listed profile untouched.
  auto running = std::make_shared<DifficultProfile>(listed);
  running->round = 7;
  DynamicSpawner::SetProfile(running);
  // The hook only recorded the load, so the same scene is still up and the window can be opened by
  // hand instead of losing the station twice.
  Defeat().gameObject()->SetActive(true);
  Defeat().ButtonTryAgain();
  ASSERT_TRUE(DynamicSpawner::IsSurvival());
  EXPECT_EQ(DynamicSpawner::Profile()->name, "Medium");
  EXPECT_EQ(DynamicSpawner::Profile()->round, 0);
  // The test still holds the old profile, so its address cannot have been reused and a different
  // pointer means a different object.
  EXPECT_NE(DynamicSpawner::Profile(), running.get());
  // The list is static and would carry over into later tests.
  DynamicSpawner::profiles.clear();
}

TEST_F(DefeatWindowTest, TheErrorPopupShowsItsTextAndNothingWithoutAPopup) {
  ErrorWindow::PopupError("Error: NETWORK\nMessage: unreachable");
  ASSERT_TRUE(engine::UIPath::Find("Hud/Errors/Popup")->activeInHierarchy());
  EXPECT_EQ(engine::UIPath::Find<engine::Text>("Hud/Errors/Popup/Text")->text, "Error: NETWORK\nMessage: unreachable");
  // Removes the popup along with its parent; the frame that follows runs before instance() is
  // read.
  engine::Destroy(engine::UIPath::Find("Hud/Errors"));
  context.RunFrames(1);
  EXPECT_EQ(ErrorWindow::instance(), nullptr);
  ErrorWindow::PopupError("nobody sees this");  // no popup: nothing happens
}


// The unlock notice after the level's start message: a turret unlocked for the first time gets
// its tile once; a turret whose sale ended, or one already announced, gets none.
class UnlockNoticeTest : public RoundsTest {
 protected:
  // The date source is a static hook and would otherwise keep its fixed day for later tests.
  void TearDown() override {
    HalloweenFilter::Today = nullptr;
    RoundsTest::TearDown();
  }
  static bool NoticeShown() {
    engine::GameObject* notice = engine::UIPath::Find("Hud/NewItems", true);
    return notice && notice->activeInHierarchy();
  }
};

TEST_F(UnlockNoticeTest, ANewlyUnlockedTurretIsAnnouncedOnceAfterTheStartMessage) {
  for (const HalloweenFilter::Date today : {HalloweenFilter::Date{2027, 6, 1}, HalloweenFilter::Date{2028, 6, 1}}) {
    SCOPED_TRACE(today.year);
    // A new notifier for each pass: the tag set in the first pass must not be what hides the
    // notice in the second, where only the date should.
    PlayerController::notifier = Notifier::GetCopy(nullptr);
    HalloweenFilter::Today = [today] { return today; };
    // CloseStory is not used here because it would also close the notice that this tap brings up.
    Tap("Hud/Transition/Close");
    const bool onSale = today.year < 2028;  // the limited turret is sold until 1 January 2028
    ASSERT_EQ(NoticeShown(), onSale);
    if (!onSale) continue;
    std::vector<std::string> tiles;
    engine::Transform* content = engine::UIPath::Find<NotifyWindow>("Hud/NewItems", true)->content->transform();
    // Inactive children are skipped, so only tiles the player would see are compared.
    for (int i = 0; i < content->childCount(); ++i)
      if (content->GetChild(i)->gameObject()->activeSelf()) tiles.push_back(content->GetChild(i)->gameObject()->name);
    EXPECT_THAT(tiles, testing::ElementsAre("Iron Hammer"));
    EXPECT_TRUE(PlayerController::notifier->HasTag("turret_Iron Hammer"));
    Tap("Hud/NewItems/Close");
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(PlayerController::instance()->CheckAndNotify(false));  // told already
    EXPECT_FALSE(NoticeShown());
    // Brings the start message back, because the next pass begins by closing it.
    engine::UIPath::Find("Hud/Transition", true)->SetActive(true);
  }
}

}  // namespace
}  // namespace spacetd::test

// First-campaign rounds played in the battle scene as a player plays them: the start button, the
// round's waves, the results window and its collect button, and the way on to the next round and
// the next level with its look.
#include "RoundsFixture.h"
#include "core/MusicPlayer.h"
#include "core/StationSetup.h"
#include "frontend/PlayerStateList.h"
#include "frontend/SaveSystem.h"
#include "host/UIScriptCommands.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/ProtectedPrefs.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

class RoundFlowTest : public RoundsTest {
 protected:
  static LevelProfile& Level(int index) { return *LevelLibrary::GetInstance()->GetLevel(index); }
  static bool Shown(const std::string& path) {
    engine::GameObject* widget = engine::UIPath::Find(path, true);
    return widget && widget->activeInHierarchy();
  }
};

// The demo script: START, automatic turrets, the results, COLLECT.
TEST_F(RoundFlowTest, TheDemoScriptPlaysRoundOneOfLevelOneToItsResultsAndOnToRoundTwo) {
  RegisterUIScriptCommands();
  ScriptRunner runner;
  std::string error;
  ASSERT_TRUE(runner.LoadFile(SPACETD_SOURCE_DIR "/assets/Battle/DemoScript.txt", error)) << error;
  ASSERT_TRUE(runner.Run(context, error)) << error << "\n" << context.out.str();

  // The score is the formula's for the round that was played, at level 1's multiplier.
  ASSERT_NE(Results().roundStat, nullptr);
  const RoundStat& played = *Results().roundStat;
  EXPECT_GT(played.killed, 0);
  EXPECT_GT(played.time, 5);
  const int score = ResultsWindow::RoundScore(played.killed, played.accuracy, played.time, 1);
  EXPECT_EQ(Results().roundScore, score);
  EXPECT_EQ(played.score, score);
  EXPECT_EQ(Results().stars(), 3);
  EXPECT_EQ(PlayerController::Scores, score);  // a first play counts whole, the kill scores come out
  // The reward was the round's bounty, at level 1's gold multiplier of 1 for its first round.
  EXPECT_GT(PlayerController::RoundCredits, 0);
  EXPECT_EQ(PlayerController::Credits, PlayerController::RoundCredits);
  EXPECT_EQ(PlayerController::Crystals, PlayerController::RoundCrystals);

  // Both autosaves are in the file, newest first.
  PlayerStateList saves = PlayerStateList::LoadFromFile(SaveSystem::FilePath());
  ASSERT_EQ(saves.stateList.size(), 2u);
  EXPECT_EQ(saves.stateList[0]->name, SaveSystem::kAfterFinish);
  EXPECT_TRUE(saves.stateList[0]->roundFinished);
  EXPECT_EQ(saves.stateList[0]->credits, PlayerController::Credits);
  EXPECT_EQ(saves.stateList[1]->name, SaveSystem::kBeforeStart);
  EXPECT_FALSE(saves.stateList[1]->roundFinished);
  EXPECT_EQ(saves.stateList[1]->credits, 0);
  for (const PlayerStatePtr& save : saves.stateList) EXPECT_EQ(save->level * 100 + save->round, 0);

  // The round is in the statistics file.
  CampaignStatsPtr stats = CampaignStats::Load(engine::DataFolder::File(LevelStatsManager::kFileName));
  ASSERT_EQ(stats->levelList.size(), 1u);
  ASSERT_EQ(stats->levelList[0]->roundList.size(), 1u);
  const RoundStats& record = *stats->levelList[0]->roundList[0];
  ASSERT_NE(record.last, nullptr);
  EXPECT_EQ(record.last->score, score);
  EXPECT_EQ(record.last->killed, played.killed);
  EXPECT_EQ(record.best, record.last);

  // Round 2 is the next one, and the HUD offers it.
  EXPECT_EQ(WaveSpawner::levelIndex, 0);
  EXPECT_EQ(WaveSpawner::roundIndex, 1);
  EXPECT_TRUE(Shown("Hud/Start"));
  EXPECT_FALSE(Shown("Hud/Results"));
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), "Outer Belt, Round #2");
  EXPECT_NE(context.out.str().find("Hud/Results shown at"), std::string::npos);
}

TEST_F(RoundFlowTest, TheStartButtonGivesWayToTheProgressBarWhileTheRoundRuns) {
  MusicPlayer* music = MusicPlayer::GetInstance();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(Shown("Hud/Transition"));  // round 1 of a level opens with its story
  EXPECT_FALSE(Shown("Hud/Cursor"));
  EXPECT_EQ(music->selectedLayer(), MusicPlayer::kLayerWindow);
  CloseStory();
  EXPECT_EQ(music->selectedLayer(), MusicPlayer::kLayerCalm);
  EXPECT_TRUE(Shown("Hud/Cursor"));
  EXPECT_TRUE(Shown("Hud/Start"));
  EXPECT_TRUE(Shown("Hud/RoundMessage"));
  EXPECT_FALSE(Shown("Hud/Progress"));
  Tap("Hud/Start");
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::Started);
  EXPECT_FALSE(Shown("Hud/Start"));
  EXPECT_FALSE(Shown("Hud/RoundMessage"));
  EXPECT_FALSE(Shown("Hud/Resources"));
  EXPECT_TRUE(Shown("Hud/Progress"));
  EXPECT_EQ(music->selectedLayer(), MusicPlayer::kLayerCombat);
  ASSERT_TRUE(PlayUntilResults());
  EXPECT_FALSE(Shown("Hud/Progress"));
  EXPECT_TRUE(Shown("Hud/Resources"));
  EXPECT_FALSE(Shown("Hud/Cursor"));
  EXPECT_EQ(music->selectedLayer(), MusicPlayer::kLayerWindow);
  Tap("Hud/Results/Collect");
  EXPECT_TRUE(Shown("Hud/Start"));
  EXPECT_TRUE(Shown("Hud/Cursor"));
  EXPECT_EQ(music->selectedLayer(), MusicPlayer::kLayerCalm);
}

TEST_F(RoundFlowTest, PlayingALevelsLastRoundMarksItAndMovesTheSceneToTheNextLevel) {
  CloseStory();
  WaveSpawner::roundIndex = Level(0).maxRounds - 1;
  PlayerUI::UpdateRoundInfo();
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), "Outer Belt, Round #3");
  Tap("Hud/Start");
  ASSERT_TRUE(PlayUntilResults());
  EXPECT_GE(PlayerController::ShipsDestroyed, 2);  // the waves and the boss
  Tap("Hud/Results/Collect");

  EXPECT_EQ(WaveSpawner::levelIndex, 1);
  EXPECT_EQ(WaveSpawner::roundIndex, 0);
  EXPECT_EQ(WaveSpawner::maxLevelIndex, 1);
  EXPECT_EQ(WaveSpawner::maxRoundIndex, 0);
  EXPECT_TRUE(Level(0).WasCompleted());
  engine::ProtectedPrefs::Reset();
  EXPECT_EQ(engine::ProtectedPrefs::GetInt("completed_Level01"), 1);

  // The finish message first; closing it brings the next level's look and its start message.
  ASSERT_TRUE(Shown("Hud/Transition"));
  EXPECT_NE(engine::UITest::TextOf("Hud/Transition/Text").find(Level(0).finishTransition.english.message),
            std::string::npos);
  EXPECT_FALSE(Shown("Hud/Start") && Shown("Hud/Cursor"));
  Tap("Hud/Transition/Close");
  EXPECT_TRUE(Shown("Hud/Fade"));
  EXPECT_FALSE(Shown("Hud/Transition"));
  Seconds(2.2);  // a second of fading to black, the swap, a second back
  EXPECT_FALSE(Shown("Hud/Fade"));
  EXPECT_EQ(engine::RenderSettings::skybox, Level(1).skyboxMaterial);
  EXPECT_EQ(WaveSpawner::WarpColor, Level(1).warpColor);
  StationSetup* setup = PlayerController::instance()->stationSetup.Get();
  ASSERT_NE(setup, nullptr);
  EXPECT_NEAR(setup->listSpots.at(0)->localPosition().x, 5.2f, 1e-4);  // the level's own station model
  ASSERT_TRUE(Shown("Hud/Transition"));
  EXPECT_NE(engine::UITest::TextOf("Hud/Transition/Text").find(Level(1).startTransition.english.message),
            std::string::npos);
  Tap("Hud/Transition/Close");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), "Crimson Reach, Round #1");

  // The next level's first round plays on its own ship setups.
  Tap("Hud/Start");
  EXPECT_EQ(Spawner().CurrentLevel(), &Level(1));
  ASSERT_TRUE(PlayUntilResults());
}

TEST_F(RoundFlowTest, PastTheLastLevelTheCaptionSaysTheCampaignIsOverAndNoRoundStarts) {
  CloseStory();
  WaveSpawner::levelIndex = LevelLibrary::GetInstance()->Count();
  PlayerUI::UpdateRoundInfo();
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), LanguageManager::GameTexts().titleEnd);
  EXPECT_EQ(engine::UITest::TextOf("Hud/RoundMessage/Text"), LanguageManager::GameTexts().txtEnd);
  engine::LogCapture log;
  Tap("Hud/Start");
  EXPECT_TRUE(log.Contains("Reached last level " + std::to_string(LevelLibrary::GetInstance()->Count())));
  EXPECT_EQ(WaveSpawner::RoundState, ERoundState::New);
  EXPECT_TRUE(Shown("Hud/Start"));
}

TEST_F(RoundFlowTest, TheCaptionFollowsTheLanguageOfTheLevelsName) {
  CloseStory();
  WaveSpawner::roundIndex = 2;
  LanguageManager::currentLang = LanguageManager::kItalian;
  PlayerUI::UpdateRoundInfo();
  LanguageManager::currentLang = LanguageManager::kEnglish;
  EXPECT_EQ(engine::UITest::TextOf("Hud/Caption"), "Cintura esterna, Round #3");
}

}  // namespace
}  // namespace spacetd::test

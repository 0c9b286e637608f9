// The top-100 window: a tab per mode's board in the menu, the running board in a game scene,
// rows reused by position, the local player's rows highlighted, and the loading and failed looks.
#include "LeaderboardFixture.h"
#include "campaign2/PlayerScoreUI.h"
#include "multiplayer/GameOverWindow.h"
#include "scenes/Top100Window.h"
#include "platform/engine/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIPath.h"
#include "scenes/TopWindowBuilder.h"

namespace spacetd::test {
namespace {

std::string Board(const std::string& prefix, int count, const std::string& localId = "") {
  std::string reply;
  for (int i = 0; i < count; ++i) {
    const std::string device = i == 1 && !localId.empty() ? localId : "d" + std::to_string(i);
    reply += prefix + device + "_P" + std::to_string(i) + "|" + std::to_string(1000 - i) + "|1|0_0\n";
  }
  return reply;
}

class Top100Test : public LeaderboardTest {
 protected:
  void SetUp() override {
    LeaderboardTest::SetUp();
    engine::Application::deviceUniqueIdentifier = "me1";
    canvas = engine::UIFactory::CreateCanvas("Canvas")->gameObject();
  }
  Top100Window* Open(bool menu) {
    Top100Window* top = BuildTopWindow(canvas, client);
    top->showAllModes = menu;
    top->gameObject()->SetActive(true);
    return top;
  }
  /// The shown rows of the list: nickname, and whether the row is highlighted.
  std::vector<std::pair<std::string, bool>> ShownRows(const Top100Window& top) const {
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& row : top.listItems2)
      if (row && row->gameObject()->activeSelf()) rows.emplace_back(row->textPlayer->text, row->objFlash->activeSelf());
    for (const auto& row : top.listItems3)
      if (row && row->gameObject()->activeSelf()) rows.emplace_back(row->textPlayer->text, row->objFlash->activeSelf());
    return rows;
  }
  engine::GameObject* canvas = nullptr;
};

TEST_F(Top100Test, EveryMenuTabShowsItsBoardTitledWithTheLocalPlayersRowHighlighted) {
  boards->Reply("/lb/pubCampaign/pipe", Board("c100_0_", 3, "me1"));
  boards->Reply("/lb/pubEasy/pipe", Board("u100_0_", 3, "me1"));
  boards->Reply("/lb/pubMedium/pipe", Board("u100_1_", 2, "me1"));
  boards->Reply("/lb/pubHard/pipe", Board("u100_2_", 2, "me1"));
  boards->Reply("/lb/pubAurora/pipe", "m100_7_d0|900|3|80_20_Crew_One\nm100_7_me1|800|2|70_10_Me\n");
  boards->Reply("/lb/pubC2/pipe", "a100_100_me1|900|7|50_5_ab_1_AnyName\na100_100_d2|800|6|50_5_ab_1_Other\n");
  Top100Window* top = Open(true);
  EXPECT_EQ(top->look(), Top100Window::ELook::Loading);  // the campaign's board, on its way
  static const ScriptableNetMode coop{ELobbyMode::RuzeRidiva, "Co-op voyage"};
  struct Case {
    EGameModes mode;
    std::string title;
    std::vector<std::pair<std::string, bool>> rows;
  };
  const Case cases[] = {
      {EGameModes::Campaign, "Campaign Mode:", {{"P0", false}, {"P1", true}, {"P2", false}}},
      {EGameModes::SurviveEasy, "Survival Mode Relaxing:", {{"P0", false}, {"P1", true}, {"P2", false}}},
      {EGameModes::SurviveMedium, "Survival Mode Hard:", {{"P0", false}, {"P1", true}}},
      {EGameModes::SurviveHard, "Survival Mode Extreme:", {{"P0", false}, {"P1", true}}},
      {EGameModes::RuzeRidiva, "Co-op voyage", {{"Crew_One", false}, {"Me", true}}},
      // Ship rows know the player by the device alone.
      {EGameModes::Campaign2, "Campaign Mode:", {{"AnyName", true}, {"Other", false}}},
  };
  for (const Case& c : cases) {
    if (c.mode == EGameModes::RuzeRidiva) top->ShowMultiplayer2(&coop);
    else top->ShowMode2(c.mode);
    EXPECT_EQ(top->look(), Top100Window::ELook::Loading);
    Settle();
    SCOPED_TRACE(c.title);
    EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
    EXPECT_EQ(top->textTitle->text, c.title);
    EXPECT_EQ(ShownRows(*top), c.rows);
  }
  // Showing a tab again answers from what the client already holds.
  const size_t asked = boards->Requests().size();
  top->ShowMode2(EGameModes::Campaign);
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  EXPECT_EQ(ShownRows(*top).size(), 3u);
  EXPECT_EQ(boards->Requests().size(), asked);
}

// Without a board service the menu's window opens on the board packaged with the game, in its
// packaged order, each row's accuracy, kills and score led by its icon (drawn, not written out).
TEST_F(Top100Test, OfflineTheMenuWindowOpensOnThePackagedBoardWithItsIcons) {
  GoOffline();
  Top100Window* top = BuildTopWindow(canvas, nullptr);  // the menu's own client, with the packaged board
  top->gameObject()->SetActive(true);
  EXPECT_EQ(top->selectedMode, EGameModes::Demo2);
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  const auto rows = ShownRows(*top);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].first, "Vega");
  EXPECT_EQ(rows[1].first, "Orion");
  EXPECT_EQ(rows[3].first, "Nova");
  const PlayerScoreUI& first = *top->listItems3[0];
  struct Column {
    const engine::Text* text;
    std::string words;  // the row's text without its icon
  } columns[] = {{first.textAccuracy.Get(), "#13 91%"}, {first.textKills.Get(), "310"}, {first.textScores.Get(), "48250"}};
  for (const Column& column : columns) {
    SCOPED_TRACE(column.words);
    int icons = 0;
    std::string words;
    for (const engine::TextRun& run : column.text->Runs()) {
      if (run.sprite >= 0) ++icons;
      words += run.text;
    }
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(words, column.words);
  }
}

TEST_F(Top100Test, AShorterListHidesTheRestOfTheRowsAndReusesThemLater) {
  boards->Reply("/lb/pubCampaign/pipe", Board("c100_0_", 40));
  boards->Reply("/lb/pubEasy/pipe", Board("u100_0_", 10));
  Top100Window* top = Open(true);
  top->ShowMode2(EGameModes::Campaign);
  Settle();
  EXPECT_EQ(ShownRows(*top).size(), 40u);
  top->ShowMode2(EGameModes::SurviveEasy);
  Settle();
  EXPECT_EQ(ShownRows(*top).size(), 10u);
  ASSERT_EQ(top->listItems2.size(), 40u);
  engine::GameObject* tenth = top->listItems2[9]->gameObject();
  top->ShowMode2(EGameModes::Campaign);
  EXPECT_EQ(ShownRows(*top).size(), 40u);
  EXPECT_EQ(top->listItems2.size(), 40u);
  EXPECT_EQ(top->listItems2[9]->gameObject(), tenth);
  EXPECT_EQ(top->listItems2[0]->textNumber->text, "1.");
}

TEST_F(Top100Test, BoardsThatCannotLoadShowTheFailedLook) {
  boards->Reply("/lb/pubEasy/pipe", "<html>oops</html>", 500);
  Top100Window* top = Open(true);
  top->ShowMode2(EGameModes::StationFight);  // no board at all
  EXPECT_EQ(top->look(), Top100Window::ELook::Failed);
  top->ShowMode2(EGameModes::SurviveEasy);
  Settle();
  EXPECT_EQ(top->look(), Top100Window::ELook::Failed);
  EXPECT_FALSE(top->textLoading->activeSelf());
  EXPECT_FALSE(top->content->gameObject()->activeSelf());
  EXPECT_EQ(top->imageConnecting->sprite, top->spriteFailed);
}

TEST_F(Top100Test, TheCampaignSceneShowsItsOwnBoardOnly) {
  client->InitDreamlo(true, 0);
  boards->Reply("/lb/pubCampaign/pipe", "c100_0_dev1_Ace|900|1|0_0\nu100_0_dev1_Ace|800|1|1\nc100_0_dev1_Other|700|1|0_0\n");
  Top100Window* top = Open(false);
  Settle();
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  EXPECT_EQ(top->textTitle->text, "Campaign Mode:");
  // In a game scene a row is the player's only with his device and his nickname.
  EXPECT_EQ(ShownRows(*top), (std::vector<std::pair<std::string, bool>>{{"Ace", true}, {"Other", false}}));
}

DifficultProfile Difficulty(const char* name) {
  DifficultProfile profile;
  profile.name = name;
  return profile;
}

// A survival game scene: its spawner runs the selected difficulty.
void StartSurvivalScene() { engine::GameObject::Create("DynamicSpawner")->AddComponent<DynamicSpawner>(); }

TEST_F(Top100Test, ABannedSurvivorSeesTheFailedLookAtOnce) {
  DynamicSpawner::profiles = {Difficulty("Easy"), Difficulty("Medium")};
  DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>(DynamicSpawner::profiles[1]);
  StartSurvivalScene();
  engine::ProtectedPrefs::SetInt(DreamloScores::kBannedKey, 1);
  client->InitDreamlo(false, 1);
  PlayerController::Scores = 500;
  Top100Window* top = Open(false);
  EXPECT_EQ(top->look(), Top100Window::ELook::Failed);
  Settle();
  EXPECT_TRUE(boards->RequestsWith("/add").empty());
}

TEST_F(Top100Test, ASurvivorsNewTotalIsSentAndItsBoardShown) {
  DynamicSpawner::profiles = {Difficulty("Easy"), Difficulty("Medium")};
  DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>(DynamicSpawner::profiles[1]);
  StartSurvivalScene();
  client->InitDreamlo(false, 1);
  PlayerController::Scores = 500;
  boards->Reply("/lb/privMedium/add-pipe/u100_1_dev1_Ace/500/1/0", "u100_1_dev1_Ace|500|1|0\nu100_0_x_Nope|9|1|0\n");
  Top100Window* top = Open(false);
  Settle();
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  EXPECT_EQ(top->textTitle->text, "Survival Mode Hard:");
  EXPECT_EQ(ShownRows(*top), (std::vector<std::pair<std::string, bool>>{{"Ace", true}}));
}

// Back in the menu after a survival game the difficulty stays selected, but no game runs: the
// menu's window sends no score (it would be filed under the menu's own difficulty).
TEST_F(Top100Test, TheMenuSendsNoScoreForADifficultyLeftSelected) {
  DynamicSpawner::profiles = {Difficulty("Easy"), Difficulty("Medium")};
  DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>(DynamicSpawner::profiles[1]);
  PlayerController::Scores = 500;
  Top100Window* top = Open(true);
  Settle();
  EXPECT_TRUE(boards->RequestsWith("/add").empty());
  // It opens on the campaign's board: a download, nothing sent.
  EXPECT_EQ(top->selectedMode, EGameModes::Campaign);
  EXPECT_EQ(boards->RequestsWith("/pipe").size(), boards->Requests().size());
}

}  // namespace
}  // namespace spacetd::test

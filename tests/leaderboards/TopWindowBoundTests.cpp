// The top-100 window on boards far bigger than it shows: a hundred rows, a hundred entries read
// from a reply, and no more lines looked at than a board ever holds.
#include "LeaderboardFixture.h"
#include "leaderboards/DreamloFormat.h"
#include "scenes/Top100Window.h"
#include "multiplayer/GameOverWindow.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"
#include "scenes/TopWindowBuilder.h"

namespace spacetd::test {
namespace {

// Feeds the window and its score client replies far larger than they keep, then checks what is
// shown, what is held and what is logged. OpenTab builds the window on its first call and reuses
// it afterwards, so a later tab starts with the rows and entries an earlier one left. It settles
// all requests before returning, so the checks see the final look.
class TopWindowBoundTest : public LeaderboardTest {
 protected:
  Top100Window* OpenTab(EGameModes mode) {
    if (!top) {
      engine::GameObject* canvas = engine::UIFactory::CreateCanvas("Canvas")->gameObject();
      top = BuildTopWindow(canvas, client);
      top->gameObject()->SetActive(true);
    }
    top->ShowMode2(mode);
    Settle();
    return top;
  }
  size_t ShownRows() const {
    size_t shown = 0;
    // Rows hidden by a shorter list stay in listItems2, so its size alone would overcount.
    for (const auto& row : top->listItems2) shown += row && row->gameObject()->activeSelf() ? 1 : 0;
    return shown;
  }
  Top100Window* top = nullptr;
};

TEST_F(TopWindowBoundTest, ABoardOf5000EntriesShowsItsBestHundred) {
  std::string board;
  // Scores fall by one per entry, from 90000 for P0 to 89901 for P99, the last one kept.
  for (int i = 0; i < 5000; ++i)
    board += "c100_0_dev" + std::to_string(i) + "_P" + std::to_string(i) + "|" + std::to_string(90000 - i) + "|1|3_2\n";
  boards->Reply("/lb/pubCampaign/pipe", board);
  OpenTab(EGameModes::Campaign);
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  ASSERT_EQ(top->listItems2.size(), Top100Window::kMaxRows);
  EXPECT_EQ(ShownRows(), 100u);
  EXPECT_EQ(top->listItems2.front()->textPlayer->text, "P0");
  EXPECT_EQ(top->listItems2.back()->textNumber->text, "100.");
  EXPECT_EQ(top->listItems2.back()->textPlayer->text, "P99");
  ASSERT_TRUE(client->totalPlayers());
  EXPECT_EQ(client->totalPlayers()->size(), DreamloScores::kMaxEntries);
}

TEST_F(TopWindowBoundTest, OneReplyOf330000ShortLinesOpensWithAHundredRowsAndRubbishIsCutShort) {
  std::string entries;
  for (int i = 0; i < 330000; ++i) entries += "c100_0_d_|1\n";
  // At 12 bytes a line this is 3,960,000 bytes, so the line and entry bounds are tested, not the
  // size limit.
  ASSERT_LE(entries.size(), engine::HttpClient::kMaxReplyBytes);
  boards->Reply("/lb/pubCampaign/pipe", entries);
  std::string rubbish;
  for (int i = 0; i < 330000; ++i) rubbish += "x\n";
  boards->Reply("/lb/pubEasy/pipe", rubbish);

  OpenTab(EGameModes::Campaign);
  EXPECT_EQ(ShownRows(), 100u);
  EXPECT_EQ(client->totalPlayers()->size(), 100u);
  // Capturing starts after the campaign tab, so the messages below come from the rubbish reply.
  engine::LogCapture log;
  OpenTab(EGameModes::SurviveEasy);
  EXPECT_EQ(top->look(), Top100Window::ELook::Loaded);
  EXPECT_EQ(ShownRows(), 0u);
  // The rubbish added nothing, and the campaign's hundred entries are still held.
  EXPECT_EQ(client->totalPlayers()->size(), 100u);
  EXPECT_TRUE(log.Contains("10000 of 10000 reply lines were not board entries"));
  EXPECT_TRUE(log.Contains("a reply had more than 10000 lines; the rest were not read"));
}

TEST(DreamloFormatBounds, LinesStopAtTheBoundAndSayWhetherAnyWereLeft) {
  bool cut = false;
  EXPECT_EQ(DreamloFormat::SplitLines(std::string("a\n\nb\nc"), 2, &cut), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(cut);
  // The flag is still true from the first call, so this also proves it gets cleared; trailing
  // blank lines do not count as left over.
  EXPECT_EQ(DreamloFormat::SplitLines(std::string("a\n\nb\n\n"), 2, &cut), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(cut);
}

}  // namespace
}  // namespace spacetd::test

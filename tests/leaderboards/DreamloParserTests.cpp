// Board lines back into records: the four entry kinds, the context filter, the rounds board and
// the version entry. Malformed lines are dropped and unreadable numbers read as 0.
#include "LeaderboardFixture.h"

namespace spacetd::test {
namespace {

// An entry's name is split on "_" into prefix, index and device, and what remains is joined again
// as the nickname. The prefix decides how the index and the text field are read.
TEST(DreamloParsers, ScoreLinesOfEveryKindGiveTheirRecords) {
  auto campaign = DreamloScores::ParseGlobalScore("c100_0_dev9_Ace_of_Base|5400|1|2_4|2026-01-01|0");
  ASSERT_TRUE(campaign);
  // The index in the key is 0, but a campaign entry reports -1 to stand apart from the survival
  // difficulties.
  EXPECT_EQ(campaign->difficultIndex, -1);
  EXPECT_EQ(campaign->device_id, "dev9");
  EXPECT_EQ(campaign->nickName, "Ace_of_Base");  // a "_" in a nickname comes back whole
  EXPECT_EQ(campaign->score, 5400);
  EXPECT_EQ(campaign->level, 2);
  EXPECT_EQ(campaign->round, 4);
  // Level and round are stored from 0 and shown from 1, so "2_4" becomes "3 - 5 ". The trailing
  // space belongs to the format.
  EXPECT_EQ(campaign->GetData(), "3 - 5 ");

  auto survival = DreamloScores::ParseGlobalScore("u100_2_dev9_Bob|70|1|11");
  ASSERT_TRUE(survival);
  EXPECT_EQ(survival->difficultIndex, 2);
  EXPECT_EQ(survival->round, 11);
  EXPECT_EQ(survival->GetData(), "12 ");
  // An empty text means that no round is known. It gives -1 rather than 0, because 0 would be
  // shown as round 1.
  auto noRound = DreamloScores::ParseGlobalScore("u100_1_dev9_Bob|99999999999|1|");
  ASSERT_TRUE(noRound);
  EXPECT_EQ(noRound->score, 0);  // beyond 32 bits
  EXPECT_EQ(noRound->round, -1);
  EXPECT_EQ(noRound->GetData(), "no data");
  EXPECT_FALSE(DreamloScores::ParseGlobalScore("c100_0_dev9|5|1|0_0"));  // three parts: no nickname

  // Co-op keys have no nickname. It follows accuracy and kills in the text, and the third field
  // holds the saved crew instead of seconds.
  auto coop = DreamloScores::ParseMultiplayerScore("m100_7_dev9|300|5|80_12_Nick_X");
  ASSERT_TRUE(coop);
  EXPECT_EQ(coop->difficultIndex, 7);
  EXPECT_EQ(coop->savedCrew, 5);
  EXPECT_EQ(coop->accuracy, 80);
  EXPECT_EQ(coop->killed, 12);
  EXPECT_EQ(coop->nickName, "Nick_X");
  // The same third field, 5, is not taken as saved crew for index 4, while index 7 above keeps it.
  EXPECT_EQ(DreamloScores::ParseMultiplayerScore("m100_4_dev9|300|5|80_12_N")->savedCrew, 0);

  // For a ship entry the third field is the round, and the text holds two numbers, the modules,
  // the turrets and then the nickname, which may contain "_" itself.
  auto ship = DreamloScores::ParseC2Score("a100_100_dev9|900|7|55_9_ab0c_12_Vega_2");
  ASSERT_TRUE(ship);
  EXPECT_EQ(ship->prefix, "a100");
  EXPECT_EQ(ship->round, 7);
  EXPECT_EQ(ship->modules, "ab0c");
  EXPECT_EQ(ship->turrets, "12");
  EXPECT_EQ(ship->nickName, "Vega_2");
  // Four parts in the text: key, device, score and round stay; the rest is left empty.
  auto shortText = DreamloScores::ParseC2Score("a100_100_dev9|900|7|55_9_ab0c_12");
  ASSERT_TRUE(shortText);
  EXPECT_EQ(shortText->difficultIndex, 100);
  EXPECT_EQ(shortText->device_id, "dev9");
  EXPECT_EQ(shortText->score, 900);
  EXPECT_EQ(shortText->round, 7);
  // The joined string is empty only if each of the three fields is.
  EXPECT_EQ(shortText->modules + shortText->turrets + shortText->nickName, "");
}

TEST(DreamloParsers, TheVersionIsTheFourthFieldOfItsEntry) {
  EXPECT_EQ(DreamloScores::ParseVersion("LAST_VERSION|0|0|1.4.2|2026-01-01|0"), "1.4.2");
  // With three fields there is no version, which is reported as nullopt and not as an empty
  // string.
  EXPECT_EQ(DreamloScores::ParseVersion("LAST_VERSION|0|0"), std::nullopt);
  EXPECT_EQ(DreamloScores::ParseVersion(""), std::nullopt);
}

using ContextParserTest = LeaderboardTest;

TEST_F(ContextParserTest, TheFilterKeepsOnlyTheContextsOwnBoardKind) {
  // One line of each entry kind, a second survival difficulty, and the version entry, which must
  // not turn up as a player in any case.
  const std::string reply =
      "c100_0_d1_A|10|1|0_0\nu100_0_d2_B|20|1|3\nu100_1_d3_C|30|1|4\nm100_7_d4|40|2|50_5_D\n"
      "a100_100_d5|50|1|1_1_a_b_E\nLAST_VERSION|0|0|1.0\n";
  struct Case {
    bool isCampaign;
    int difficulty;
    bool filter;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {true, 0, true, {"A"}},
      {true, 0, false, {"A"}},  // the campaign never reads survival, co-op or ship entries
      {false, 1, true, {"C"}},  // a difficulty-0 line is dropped in difficulty 1 ...
      {false, 1, false, {"A", "B", "C", "D", "E"}},  // ... and kept without the filter
  };
  for (const Case& c : cases) {
    // The context has to be set first, because ParseGlobalScores decides by it which lines to
    // keep.
    client->InitDreamlo(c.isCampaign, c.difficulty);
    std::vector<DreamloPlayer> list;
    client->ParseGlobalScores(c.filter, reply, list);
    std::vector<std::string> names;
    for (const DreamloPlayer& player : list) names.push_back(player.nickName);
    EXPECT_EQ(names, c.names) << "campaign " << c.isCampaign << ", difficulty " << c.difficulty << ", filter " << c.filter;
  }
}

// The key reads as kind, difficulty and round, and the text as device, kills, accuracy in percent
// and nickname. In a survival context of difficulty 1, only the first and last of the five lines
// remain.
TEST_F(ContextParserTest, RoundsLinesGiveTheKeyTheRecordAndTheAccuracyAsAFraction) {
  client->InitDreamlo(false, 1);
  client->ParseTable(std::string(
      "survive_1_3|900|62|dev9_14_87_Ace_of_Base\n"
      "survive_0_3|800|60|dev8_10_50_Bob\n"
      "campaign_0_3|700|60|dev7_10_50_Cid\n"
      "survive_1_4_x|600|60|dev6_10_50_Dan\n"  // four parts in the key
      "survive_1_5|500|60|dev5_10\n"));        // a text too short to read: the key still counts
  const auto& table = *client->listScores();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_FALSE(table[0].isCampaign);
  EXPECT_EQ(table[0].surviveIndex, 1);
  EXPECT_EQ(table[0].round, 3);
  EXPECT_EQ(table[0].time, 62);
  EXPECT_EQ(table[0].killed, 14);
  EXPECT_FLOAT_EQ(table[0].accuracy, 0.87f);
  EXPECT_EQ(table[0].nickName, "Ace_of_Base");
  // This record comes from the line with the short text, so its round can only have come from the
  // key.
  EXPECT_EQ(table[1].round, 5);
  EXPECT_EQ(table[1].nickName, "");
  // Parsed on its own the line is refused as well, although its difficulty fits the context: the
  // fourth key part is the reason.
  EXPECT_FALSE(client->ParseScore("survive_1_4_x|600|60|dev6_10_50_Dan"));
}

TEST_F(ContextParserTest, HostileLinesGiveWhatCanBeReadAndNeverStop) {
  client->InitDreamlo(false, 0);
  // Ends up with 1004 fields. The first four are read and the surplus does no harm.
  std::string wide = "u100_0_d1_Wide|77|1|2";
  for (int i = 0; i < 1000; ++i) wide += "|x";
  // Five non-empty lines. The HTML line has no fields, "u100_0" lacks device and nickname, and
  // "||||" has an empty name, so three are dropped and two kept.
  const std::string reply = "<html><body>502 Bad Gateway</body></html>\n" + wide +
                            "\nu100_0_d2_Big|4294967296|1|1\nu100_0|5|1|1\n||||\n";
  std::vector<DreamloPlayer> list;
  engine::LogCapture log;
  client->ParseGlobalScores(false, reply, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].score, 77);
  EXPECT_EQ(list[0].round, 2);
  // 4294967296 is 2 to the power of 32, too large for the score, so it reads as 0 but the line
  // still counts as an entry.
  EXPECT_EQ(list[1].score, 0);
  EXPECT_TRUE(log.Contains("3 of 5 reply lines were not board entries"));
}

}  // namespace
}  // namespace spacetd::test

// The board restore tool: saved board lines back into add requests, with the nickname's field
// escaped, sent one at a time with their progress logged.
#include <fstream>

#include "DreamloLoader.h"
#include "LeaderboardFixture.h"

namespace spacetd::test {
namespace {

TEST(DreamloLoader, SavedLinesBecomeAddPathsWithTheNicknameFieldEscaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"u100_0_dev1_Ace Pilot|500|1|3|2026-01-01|4", "u100_0_dev1_Ace%20Pilot/500/1/3"},
      {"c100_0_dev1_A?b|500|1|0_2|2026-01-01|0", "c100_0_dev1_A%3Fb/500/1/0_2"},
      // Rounds lines keep their key and escape the text, which holds the nickname.
      {"campaign_0_2|900|62|dev1_14_87_Ace Pilot|2026-01-01|0", "campaign_0_2/900/62/dev1_14_87_Ace%20Pilot"},
      {"survive_1_2|900|62|dev1_14_87_A#b|2026-01-01|0", "survive_1_2/900/62/dev1_14_87_A%23b"},
      // Co-op and ship lines have the nickname in the text too.
      {"m100_7_dev1|300|5|80_12_Ace Pilot&Co|2026-01-01|0", "m100_7_dev1/300/5/80_12_Ace%20Pilot%26Co"},
      {"a100_100_dev1|900|7|55_9_ab_1_Ace Pilot|2026-01-01|0", "a100_100_dev1/900/7/55_9_ab_1_Ace%20Pilot"},
      {"lonely|1", "lonely"},
  };
  for (auto [line, path] : cases) EXPECT_EQ(DreamloLoader::RemoveLastColumns(line, 2), path) << line;
}

using RestoreTest = LeaderboardTest;

TEST_F(RestoreTest, MatchingLinesAreSentInOrderWithTheirProgressLogged) {
  const std::string assets = std::filesystem::temp_directory_path() / "spacetd-restore-assets";
  std::filesystem::create_directories(assets);
  std::ofstream(assets + "/backup.txt") << "u100_0_d1_A|1|1|0|x|0\r\n\nu100_0_d2_B|2|1|0|x|1\nc100_0_d3_C|3|1|0_0|x|2\n"
                                           "u100_0_d4_D|4|1|0|x|3\nu100_0_d5_E E|5|1|0|x|4\n";
  engine::Resources::SetRoot(assets);
  boards->Reply("/lb/privEasy/add/u100_0_d2_B/", "bad", 500);
  boards->Reply("/lb/privEasy/add/", "OK");
  DreamloLoader loader;
  loader.dreamloURL = DreamloSettings::Current().dreamloURL;
  engine::LogCapture log;
  loader.ReadTxt();
  EXPECT_TRUE(log.Contains("Read 5 lines"));
  EXPECT_EQ(loader.Upload("privEasy", "u100"), 1);  // the failed line is logged and the rest go on
  const std::vector<std::string> sent = boards->RequestsWith("/lb/privEasy/add/");
  EXPECT_EQ(sent, (std::vector<std::string>{"/lb/privEasy/add/u100_0_d1_A/1/1/0", "/lb/privEasy/add/u100_0_d2_B/2/1/0",
                                            "/lb/privEasy/add/u100_0_d4_D/4/1/0",
                                            "/lb/privEasy/add/u100_0_d5_E%20E/5/1/0"}));
  EXPECT_TRUE(log.Contains("0% => OK"));
  EXPECT_TRUE(log.Contains("25% => bad"));
  EXPECT_TRUE(log.Contains("50% => OK"));
  EXPECT_TRUE(log.Contains("75% => OK"));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("privEasy"), std::string::npos) << line;
  std::filesystem::remove_all(assets);
}

TEST_F(RestoreTest, AMissingBackupHasNoLines) {
  DreamloLoader loader;
  loader.filename = "NoSuchBackup";
  engine::LogCapture log;
  loader.ReadTxt();
  EXPECT_TRUE(loader.list.empty());
  EXPECT_TRUE(log.Contains("Read 0 lines"));
}

}  // namespace
}  // namespace spacetd::test

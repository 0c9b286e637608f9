// Match statistics: the score rule, the 22-byte common record and the bot record, and what a
// peer's record may not do (impossible counts, long names, tags in names).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/PlayerStats.h"
#include "multiplayer/LobbyManager.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

namespace spacetd::test {
namespace {

class PlayerStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { LobbyManager::ScoresMultiplier = 1.5f; }
  void TearDown() override { LobbyManager::ScoresMultiplier = 1; }

  static std::vector<uint8_t> Common(const PlayerStats& stats) {
    engine::ByteWriter out;
    stats.Serialize(out);
    return out.Take();
  }
  // A common record written field by field, as a peer could send it.
  static std::vector<uint8_t> Forged(int32_t shots, int32_t hits, float laser, int32_t kills, float damage,
                                     uint8_t victory = 0) {
    engine::ByteWriter out;
    out.WriteU8(victory);
    out.WriteI32(shots);
    out.WriteI32(hits);
    out.WriteF32(laser);
    out.WriteI32(kills);
    out.WriteF32(damage);
    out.WriteU8(0);
    return out.Take();
  }
};

TEST_F(PlayerStatsTest, AKillScoresTwoPlusTheAccuracyTimesTheMultiplier) {
  PlayerStats none;
  none.AddScores(100);
  EXPECT_EQ(none.Scores, 300);  // 2 x 100 x 1.5 with no shots
  PlayerStats laser;
  laser.shots = 1;
  laser.laserHits = 0.5f;
  EXPECT_FLOAT_EQ(laser.Accuracy(), 0.5f);
  laser.AddScores(10);
  EXPECT_EQ(laser.Scores, 37);  // 2.5 x 10 x 1.5 = 37.5, truncated
  laser.ClearStats();
  EXPECT_EQ(laser.Scores, 37);
  EXPECT_EQ(laser.shots, 0);
  EXPECT_FLOAT_EQ(laser.laserHits, 0);
}

TEST_F(PlayerStatsTest, TheCommonRecordIs22LittleEndianBytesAndReadsBack) {
  EXPECT_EQ(Common(PlayerStats{}), std::vector<uint8_t>(22, 0));
  PlayerStats stats;
  stats.victory = true;
  stats.shots = 0x030201;
  stats.ammoHits = 7;
  stats.laserHits = 1.5f;
  stats.kills = 3;
  stats.damageDealt = 250;
  stats.gatesDestroyed = 2;
  std::vector<uint8_t> bytes = Common(stats);
  ASSERT_EQ(bytes.size(), PlayerStats::kRecordSize);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0x01);  // shots, low byte first
  EXPECT_EQ(bytes[3], 0x03);
  EXPECT_EQ(bytes[21], 2);
  PlayerStats copy;
  engine::ByteReader in(bytes);
  ASSERT_TRUE(copy.Deserialize(in));
  EXPECT_TRUE(copy.victory);
  EXPECT_EQ(copy.shots, stats.shots);
  EXPECT_EQ(copy.ammoHits, 7);
  EXPECT_FLOAT_EQ(copy.laserHits, 1.5f);
  EXPECT_EQ(copy.kills, 3);
  EXPECT_FLOAT_EQ(copy.damageDealt, 250);
  EXPECT_EQ(copy.gatesDestroyed, 2);
}

TEST_F(PlayerStatsTest, ABotRecordCarriesTheNameAsUtf8BytesAndGetsTheBotName) {
  PlayerStats bot = PlayerStats::ForBot(3, "Ёж");
  bot.Scores = 120;
  bot.shots = 4;
  engine::ByteWriter out;
  bot.SerializeBot(out);
  std::vector<uint8_t> bytes = out.Take();
  EXPECT_EQ(bytes[4], 4);  // two Cyrillic letters are four UTF-8 bytes
  EXPECT_EQ(bytes.size(), 4u + 1u + 4u + 4u + PlayerStats::kRecordSize);
  engine::ByteReader in(bytes);
  std::optional<PlayerStats> read = PlayerStats::DeserializeBot(in);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->IsBot);
  EXPECT_EQ(read->BotIndex, 3);
  EXPECT_EQ(read->Scores, 120);
  EXPECT_EQ(read->shots, 4);
  EXPECT_EQ(read->WhiteNickname, "Bot Ёж");
  EXPECT_EQ(read->Nickname, "Bot <color=#" + read->TextColor + ">Ёж</color>");
  EXPECT_EQ(read->TextColor.size(), 6u);
}

TEST_F(PlayerStatsTest, AForgedOrShortRecordIsRefusedAndChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<uint8_t>> bad = {
      Forged(-1, 0, 0, 0, 0),              // negative shots
      Forged(10, 11, 0, 0, 0),             // more hits than shots
      Forged(10, 5, 6, 0, 0),              // laser credit on top of hits beyond the shots
      Forged(10, 0, 0, -3, 0),             // negative kills
      Forged(2'000'000'000, 0, 0, 0, 0),   // more shots than a match can hold
      Forged(10, 0, nan, 0, 0),            // not a number
      Forged(10, 0, 0, 0, -5),             // negative damage
      Forged(10, 0, 0, 0, 0, 2),           // victory neither 0 nor 1
      std::vector<uint8_t>(21, 0),         // one byte short
  };
  for (const auto& bytes : bad) {
    PlayerStats stats;
    stats.shots = 9;
    engine::ByteReader in(bytes);
    EXPECT_FALSE(stats.Deserialize(in));
    EXPECT_EQ(stats.shots, 9);
  }
}

TEST_F(PlayerStatsTest, ABotNameLongerThanTheLimitIsRefusedBeforeItIsRead) {
  engine::ByteWriter out;
  out.WriteI32(1);
  out.Write7BitEncoded(1'000'000);  // claims a megabyte of name in a short message
  out.WriteI32(0);
  engine::ByteReader in(out.Bytes());
  EXPECT_FALSE(PlayerStats::DeserializeBot(in).has_value());
  engine::ByteWriter longName;
  PlayerStats::ForBot(1, std::string(PlayerStats::kMaxNickBytes + 1, 'a')).SerializeBot(longName);
  engine::ByteReader in2(longName.Bytes());
  EXPECT_FALSE(PlayerStats::DeserializeBot(in2).has_value());
}

TEST_F(PlayerStatsTest, ANameWithTagsShowsAsWrittenInsideTheColourTag) {
  PlayerStats player = PlayerStats::ForPlayer(7, "<color=#000000>x</color><b>");
  EXPECT_EQ(player.ActorId, 7);
  EXPECT_EQ(player.WhiteNickname, "<color=#000000>x</color><b>");
  // Only the outer colour tag is markup: each '<' of the name is escaped.
  EXPECT_EQ(player.Nickname.find("<color=#000000>"), std::string::npos);
  EXPECT_EQ(player.Nickname.rfind("<color=#" + player.TextColor + ">", 0), 0u);
}

}  // namespace
}  // namespace spacetd::test

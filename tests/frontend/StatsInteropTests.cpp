// "stats.bin" exchanged with .NET itself: Mono's BinaryFormatter writes round statistics that
// the game must read record for record, and reads back what the game writes, shared records
// included. The C# side is mono/StatsTool.cs, compiled with mcs once per test process.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <sstream>

#include "FrontendFixture.h"
#include "rounds/CampaignStats.h"
#include "support/MonoTool.h"

namespace spacetd::test {
namespace {

// Named after the game's library, so BinaryFormatter finds the classes under the library name
// the game writes.
const MonoTool& MonoStatsTool() {
  // Both statics are built on the first call and then shared, so the parameterised tests reuse one
  // compiled tool.
  static const std::string sources = std::string(SPACETD_SOURCE_DIR) + "/tests/frontend/mono/";
  static const MonoTool tool({sources + "StatsClasses.cs", sources + "StatsTool.cs",
                              std::string(SPACETD_SOURCE_DIR) + "/tests/support/mono/ToolDriver.cs"},
                             "SpaceTD");
  return tool;
}

// [SECTION] The samples of StatsTool.cs, and its text form

RoundStatPtr Stat(NullableString device, NullableString nick, int killed, float accuracy, float time, int score) {
  return std::make_shared<RoundStat>(std::move(device), std::move(nick), killed, accuracy, time, score);
}

// Any name other than "empty" gives the full sample. The values must stay equal to those in
// StatsTool.cs, since the reading test compares the printed form of both.
CampaignStats Sample(const std::string& name) {
  CampaignStats stats;
  if (name == "empty") return stats;
  RoundStatPtr first = Stat("dev-1", "Пилот", 12, 0.75f, 61.5f, 1200);
  auto round0 = std::make_shared<RoundStats>();
  // One record is held by all three fields. A file format that wrote it three times would still
  // carry the right values, but the sharing would be lost, and the printer shows that.
  round0->best = round0->myBest = round0->last = first;
  auto round2 = std::make_shared<RoundStats>();
  // A missing device is a null string here, while the survive record below has an empty one. The
  // two must stay distinct through the file, and the printer writes them as null and "".
  round2->best = Stat(std::nullopt, "Ace", 30, 0.5f, 120.25f, 9000);
  round2->myBest = Stat("dev-1", "Пилот", 20, 0.125f, 90, 4000);
  round2->last = Stat("dev-1", "Pilot", 0, 0, 0, 0);
  auto level0 = std::make_shared<LevelStats>();
  // Covers a null round between real ones and a round whose three records are all null, so
  // positions in the list have to survive too.
  level0->roundList = {round0, nullptr, round2, std::make_shared<RoundStats>()};
  auto survive1 = std::make_shared<LevelStats>();
  survive1->roundList.push_back(std::make_shared<RoundStats>());
  survive1->roundList[0]->best = Stat("", "Nobody", 1, 1, 2, -5);
  stats.levelList = {level0, std::make_shared<LevelStats>()};
  stats.surviveList = {nullptr, survive1};
  return stats;
}

class StatsPrinter {
 public:
  // Walks both lists with one printer, so a record shared between them would be recognised as
  // well. The text must match the C# tool's output character for character.
  static std::string Print(const CampaignStats& stats) {
    StatsPrinter printer;
    printer.Levels("levelList", stats.levelList);
    printer.Levels("surviveList", stats.surviveList);
    return printer.out_.str();
  }

 private:
  void Line(const std::string& path, const std::string& value) { out_ << path << "=" << value << "\n"; }
  static std::string Text(const NullableString& text) { return text ? "\"" + *text + "\"" : "null"; }
  static std::string Number(float value) {
    char text[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // independent of locale: 0.75 and 90, not 90.000000. It writes no terminating zero, so the
    // returned end bounds the string.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
  }

  void Levels(const std::string& path, const std::vector<LevelStatsPtr>& levels) {
    Line(path + ".count", std::to_string(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
      std::string at = path + "[" + std::to_string(i) + "]";
      if (!levels[i]) {
        Line(at, "null");
        continue;
      }
      Line(at + ".roundList.count", std::to_string(levels[i]->roundList.size()));
      for (size_t k = 0; k < levels[i]->roundList.size(); ++k)
        Round(at + ".roundList[" + std::to_string(k) + "]", levels[i]->roundList[k]);
    }
  }

  void Round(const std::string& path, const RoundStatsPtr& round) {
    if (!round) {
      Line(path, "null");
      return;
    }
    Stat(path + ".best", round->best);
    Stat(path + ".myBest", round->myBest);
    Stat(path + ".last", round->last);
  }

  // Prints a record in full the first time and by reference afterwards. In the full sample,
  // levelList[0].roundList[0].myBest becomes "same as levelList[0].roundList[0].best".
  void Stat(const std::string& path, const RoundStatPtr& s) {
    if (!s) {
      Line(path, "null");
      return;
    }
    // Compares addresses, not contents, so two separate records with equal values are both printed
    // in full.
    for (const auto& [record, where] : seen_)
      if (record == s.get()) {
        Line(path, "same as " + where);
        return;
      }
    seen_.emplace_back(s.get(), path);
    Line(path, Text(s->device_id) + " " + Text(s->nickName) + " " + std::to_string(s->killed) + " " + Number(s->accuracy) +
                   " " + Number(s->time) + " " + std::to_string(s->score));
  }

  std::ostringstream out_;
  std::vector<std::pair<const RoundStat*, std::string>> seen_;
};

class StatsInteropTest : public FrontendTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a tool that could not be built
    // is reported once with its own message.
    if (!MonoStatsTool().Problem().empty()) GTEST_FAIL() << MonoStatsTool().Problem();
  }
  // The reference text: the C# tool prints its own sample of this name without going through a
  // file.
  std::string DotNetText() const {
    CommandResult printed = MonoStatsTool().Call(std::string("print ") + GetParam());
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    return printed.output;
  }
};

// The C# side writes the file, the game's loader reads it, and the result is compared as text.
TEST_P(StatsInteropTest, WeReadEveryRecordDotNetWrote) {
  std::string path = File("stats.bin");
  CommandResult written = MonoStatsTool().Call(std::string("write ") + GetParam() + " " + ShellQuoted(path));
  ASSERT_EQ(written.exitCode, 0) << written.output;
  CampaignStatsPtr read = CampaignStats::Load(path);
  std::string expected = DotNetText();
  EXPECT_EQ(StatsPrinter::Print(*read), expected);
  // The C++ samples are the C# ones, so the next test compares like with like.
  EXPECT_EQ(StatsPrinter::Print(Sample(GetParam())), expected);
}

TEST_P(StatsInteropTest, DotNetReadsEveryRecordWeWrote) {
  std::string path = File("stats.bin");
  ASSERT_TRUE(Sample(GetParam()).Save(path));
  CommandResult read = MonoStatsTool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  // Both texts come from the C# printer, so this comparison does not depend on StatsPrinter.
  EXPECT_EQ(read.output, DotNetText());
}

INSTANTIATE_TEST_SUITE_P(Statistics, StatsInteropTest, ::testing::Values("full", "empty"));

}  // namespace
}  // namespace spacetd::test

// "saves2.bin": the list rules (replacing manual saves, trimming autosaves per nickname, newest
// first, deleting), a full round trip, files that will not load, failed writes, and files
// exchanged with .NET's own BinaryFormatter (mono/Save2Tool.cs, compiled once per process).
#include <filesystem>
#include <fstream>

#include "Campaign2Fixture.h"
#include "Save2Samples.h"
#include "frontend/PlayerStateList.h"
#include "platform/serial/NrbfError.h"
#include "support/MonoTool.h"

namespace spacetd::test {
namespace {

tavro::CampaignStatePtr Save(const std::string& name, const std::string& nick, int minute, bool autoSave) {
  auto state = std::make_shared<tavro::CampaignState>();
  state->name = name;
  state->nickName = nick;
  char date[32];
  std::snprintf(date, sizeof date, "2026-12-01 %02d:%02d:00", minute / 60, minute % 60);
  state->dateTime = date;
  state->autoSave = autoSave;
  return state;
}

int AutosavesOf(const std::string& nick) {
  int count = 0;
  for (const auto& s : SaveSystem2::AutoSaves()) count += s->nickName == nick;
  return count;
}

TEST_F(Campaign2Test, TheAutosaveLimitKeepsThatManyEarlierAutosavesPerNickname) {
  SettingsFlat::AutosaveLimit = 20;
  SaveSystem2::AddState(Save("Before start", "Other", 0, true));
  for (int i = 1; i <= 21; ++i) SaveSystem2::AddState(Save("Before start", "Pilot", i, true));
  // 20 earlier ones kept, then the new one: 21, as the game has always kept them.
  EXPECT_EQ(AutosavesOf("Pilot"), 21);
  SaveSystem2::AddState(Save("After finish", "Pilot", 22, true));
  EXPECT_EQ(AutosavesOf("Pilot"), 21);
  EXPECT_EQ(SaveSystem2::AutoSaves().back()->nickName, "Other");  // untouched, and the oldest
  EXPECT_EQ(SaveSystem2::CampaignList()->statesList.front()->name, "After finish");
  // The oldest of Pilot's (minute 1) went, from both lists.
  for (const auto& s : SaveSystem2::CampaignList()->statesList) EXPECT_NE(s->dateTime, "2026-12-01 00:01:00");
  SettingsFlat::AutosaveLimit = 0;  // keeps every autosave
  SaveSystem2::AddState(Save("Before start", "Pilot", 23, true));
  EXPECT_EQ(AutosavesOf("Pilot"), 22);
}

TEST_F(Campaign2Test, AManualSaveReplacesTheSameNameOfAnyNicknameAndDeletingRewritesTheFile) {
  SaveSystem2::AddState(Save("Mine", "A", 1, false));
  SaveSystem2::AddState(Save("Mine", "", 2, true));  // an autosave of that name stays
  SaveSystem2::AddState(Save("Mine", "B", 3, false));
  ASSERT_EQ(SaveSystem2::CampaignList()->statesList.size(), 2u);
  EXPECT_EQ(SaveSystem2::CampaignList()->statesList[0]->nickName, "B");
  EXPECT_TRUE(SaveSystem2::CampaignList()->statesList[1]->autoSave);
  tavro::CampaignStatePtr autosave = SaveSystem2::CampaignList()->statesList[1];
  SaveSystem2::DeleteSave(autosave);
  EXPECT_TRUE(SaveSystem2::AutoSaves().empty());
  tavro::CampaignStateList onDisk = tavro::CampaignStateList::LoadFromFile(SaveSystem2::FilePath());
  ASSERT_EQ(onDisk.statesList.size(), 1u);
  EXPECT_EQ(onDisk.statesList[0]->nickName, "B");
}

TEST_F(Campaign2Test, ASaveOfTheLiveShipComesBackWithItsTurretsPrioritiesColoursAndHull) {
  LoadScene();
  Module(1).hull.SetLevel(4);
  ModuleController& ship = Ship();
  ship.SetMainColor(engine::Color(0.8f, 0.1f, 0.2f, 1));
  ship.ApplyColors();
  Campaign().inventory->push_back(SampleTurret("Ripper", 3, std::vector<int>{1, 1, 1, 1, 1, 1, 2}));
  Campaign().DoCustomSave("Keep");
  SaveSystem2::Reset();
  SaveSystem2::Init();  // from the file
  tavro::CampaignStatePtr loaded = SaveSystem2::CampaignList()->statesList.front();
  ASSERT_EQ(loaded->name, "Keep");
  ASSERT_TRUE(loaded->modulesState && loaded->modulesState->modules);
  EXPECT_EQ(loaded->modulesState->modules->size(), 3u);
  EXPECT_EQ((*loaded->modulesState->modules)[1]->hullLevel, 4);
  EXPECT_EQ((*(*loaded->modulesState->modules)[0]->listTurrets)[0]->priorities, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FLOAT_EQ(loaded->modulesState->mainColor->colorStore[1], 0.1f);
  ASSERT_TRUE(loaded->inventory);
  EXPECT_EQ((*loaded->inventory)[0]->priorities, (std::vector<int>{1, 1, 1, 1, 1, 1, 2}));
  // Applied to a ship whose modules have been wrecked: the saved ship comes back whole.
  Campaign().butWarp();
  for (int i = 0; i < 3; ++i) Hit(i, 5000);
  Campaign().LoadState(loaded);
  EXPECT_EQ(Ship().GetAliveTurrets(), 4);
  EXPECT_EQ(Module(1).hull.Level(), 4);
  EXPECT_EQ(Module(1).MaxHealth, 1400);
  EXPECT_FLOAT_EQ(Ship().appliedMainColor.g, 0.1f);
  EXPECT_EQ(Campaign().GetInventory().size(), 1u);
  // An unknown module in a save is left out; the others close up.
  (*loaded->modulesState->modules)[1]->name = "NoSuchModule";
  Campaign().LoadState(loaded);
  EXPECT_EQ(Ship().CountModules(), 2);
  EXPECT_FLOAT_EQ(Module(1).transform()->localPosition().z, -6);  // lengths 12 and 12
}

TEST_F(Campaign2Test, AFileThatWillNotLoadIsKeptAsideAndAFailedWriteLosesNothing) {
  std::string path = SaveSystem2::FilePath();
  // The first campaign's list is a sound file, but not this campaign's.
  ASSERT_TRUE(PlayerStateList{}.SaveToFile(path));
  SaveSystem2::Init();
  EXPECT_TRUE(SaveSystem2::CampaignList()->statesList.empty());
  EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
  // A garbled file is kept aside too.
  SaveSystem2::Reset();
  std::ofstream(path, std::ios::binary) << "not a save";
  SaveSystem2::Init();
  EXPECT_TRUE(std::filesystem::exists(path + ".bad.1") || std::filesystem::exists(path + ".bad"));

  SaveSystem2::AddState(Save("First", "A", 1, false));
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::Rename);
  EXPECT_FALSE(SaveSystem2::AddState(Save("Second", "A", 2, false)));
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
  // The list kept the change, the file its last good content; the next write carries both.
  EXPECT_EQ(SaveSystem2::CampaignList()->statesList.size(), 2u);
  EXPECT_EQ(tavro::CampaignStateList::LoadFromFile(path).statesList.size(), 1u);
  EXPECT_TRUE(SaveSystem2::AddState(Save("Third", "A", 3, false)));
  EXPECT_EQ(tavro::CampaignStateList::LoadFromFile(path).statesList.size(), 3u);
}

TEST(Save2RoundTripTest, EveryFieldSurvivesOurOwnWriteAndRead) {
  tavro::CampaignStateList sample = SampleList2("full");
  tavro::CampaignStateList back = tavro::CampaignStateList::Parse(sample.ToBytes());
  EXPECT_EQ(Save2Printer::Print(back), Save2Printer::Print(sample));
}

// The record writer and the general object model make the same bytes: shared colours, one turret
// record met twice, null records, lists and list entries, and the empty list.
TEST(Save2RoundTripTest, TheRecordWriterMatchesTheGeneralWriterByteForByte) {
  tavro::CampaignStateList empty;
  EXPECT_EQ(empty.ToBytes(), empty.ToBytesThroughGraph());
  tavro::CampaignStateList list = SampleList2("full");
  tavro::CampaignStatePtr odd = SampleManual();
  TurretState2Ptr twice = SampleTurret("Twin", 3, std::vector<int>{});
  twice->emissionColor = odd->modulesState->mainColor;
  odd->inventory = std::vector<TurretState2Ptr>{twice, nullptr, twice, nullptr, nullptr};
  (*odd->modulesState->modules)[0]->listTurrets = std::nullopt;
  odd->modulesState->modules->push_back(nullptr);
  odd->stats = nullptr;
  odd->PowerState = nullptr;
  odd->name = std::nullopt;
  list.statesList.push_back(odd);
  list.statesList.push_back(nullptr);
  list.statesList.push_back(SampleAuto());
  EXPECT_EQ(list.ToBytes(), list.ToBytesThroughGraph());
}

std::string Read2(const std::vector<uint8_t>& bytes, bool throughGraph) {
  try {
    return Save2Printer::Print(throughGraph ? tavro::CampaignStateList::ParseThroughGraph(bytes)
                                            : tavro::CampaignStateList::Parse(bytes));
  } catch (const engine::NrbfError& error) {
    return std::string("error: ") + error.what();
  }
}

// The record reader reads what the general reader reads, on our files and on every copy of one
// with a byte changed (the record reader hands what it does not take to the general reader).
TEST(Save2RoundTripTest, TheRecordReaderReadsAsTheGeneralReaderDoes) {
  tavro::CampaignStateList list = SampleList2("full");
  tavro::CampaignStatePtr odd = SampleManual();
  TurretState2Ptr twice = SampleTurret("Twin", 3, std::vector<int>{});
  odd->inventory = std::vector<TurretState2Ptr>{twice, SampleTurret("Other", 1, std::nullopt), twice};
  odd->modulesState->modules->push_back(nullptr);
  odd->stats = nullptr;
  list.statesList.push_back(odd);
  list.statesList.push_back(nullptr);
  std::vector<uint8_t> bytes = list.ToBytes();
  EXPECT_EQ(Read2(bytes, false), Read2(bytes, true));
  tavro::CampaignStateList back = tavro::CampaignStateList::Parse(bytes);
  ASSERT_EQ(back.statesList.size(), 3u);
  // Colours are shared records in the file; turrets are written once per place.
  EXPECT_NE((*back.statesList[2]->inventory)[0], (*back.statesList[2]->inventory)[2]);
  EXPECT_EQ(back.statesList[0]->modulesState->mainColor.get(), (*back.statesList[0]->inventory)[0]->skinColor.get());
  tavro::CampaignStateList general = tavro::CampaignStateList::ParseThroughGraph(bytes);
  EXPECT_EQ(general.statesList[0]->modulesState->mainColor.get(), (*general.statesList[0]->inventory)[0]->skinColor.get());

  std::vector<uint8_t> sample = SampleList2("full").ToBytes();
  for (size_t at = 0; at < sample.size(); ++at) {
    std::vector<uint8_t> damaged = sample;
    damaged[at] ^= at % 2 ? 0x01 : 0x80;
    ASSERT_EQ(Read2(damaged, false), Read2(damaged, true)) << "byte " << at;
  }
}

// [SECTION] With .NET

// Named after the game's library, so BinaryFormatter finds the classes under the library name
// the game writes.
const MonoTool& MonoSave2Tool() {
  static const std::string sources = std::string(SPACETD_SOURCE_DIR) + "/tests/";
  static const MonoTool tool({sources + "frontend/mono/SaveClasses.cs", sources + "campaign2/mono/Save2Classes.cs",
                              sources + "campaign2/mono/Save2Tool.cs", sources + "support/mono/ToolDriver.cs"},
                             "SpaceTD");
  return tool;
}

class Save2InteropTest : public Campaign2Test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    Campaign2Test::SetUp();
    if (!MonoSave2Tool().Problem().empty()) GTEST_FAIL() << MonoSave2Tool().Problem();
  }
  std::string DotNetText() const {
    CommandResult printed = MonoSave2Tool().Call(std::string("print ") + GetParam());
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    return printed.output;
  }
};

TEST_P(Save2InteropTest, WeReadEveryFieldDotNetWrote) {
  std::string path = SaveSystem2::FilePath();
  CommandResult written = MonoSave2Tool().Call(std::string("write ") + GetParam() + " " + ShellQuoted(path));
  ASSERT_EQ(written.exitCode, 0) << written.output;
  tavro::CampaignStateList read = tavro::CampaignStateList::LoadFromFile(path);
  ASSERT_FALSE(std::filesystem::exists(path + ".bad")) << "the file .NET wrote was not readable";
  std::string expected = DotNetText();
  EXPECT_EQ(Save2Printer::Print(read), expected);
  EXPECT_EQ(Save2Printer::Print(SampleList2(GetParam())), expected);
}

TEST_P(Save2InteropTest, DotNetReadsEveryFieldWeWrote) {
  std::string path = SaveSystem2::FilePath();
  ASSERT_TRUE(SampleList2(GetParam()).SaveToFile(path));
  CommandResult read = MonoSave2Tool().Call("read " + ShellQuoted(path));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, DotNetText());
}

INSTANTIATE_TEST_SUITE_P(Lists, Save2InteropTest, ::testing::Values("full", "empty"));

}  // namespace
}  // namespace spacetd::test

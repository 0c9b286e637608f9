// PlayerPrefs: typed values, writes batched to Flush, surviving a new run, and bad files kept aside.
#include "platform/storage/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using testing::FileExists;
using testing::ReadText;
using testing::WriteText;

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolder::SetRoot(folder_.Path());
    PlayerPrefs::Reset();
  }
  void TearDown() override {
    AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
    PlayerPrefs::Reset();
    DataFolder::SetRoot("");
  }
  // A new run of the game: nothing in memory, everything from the file.
  static void NewRun() { PlayerPrefs::Reset(); }
  std::string PrefsFile() const { return folder_.File(PlayerPrefs::kFileName); }

  testing::TempFolder folder_;
};

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefault) {
  EXPECT_FALSE(PlayerPrefs::HasKey("nickname"));
  EXPECT_EQ(PlayerPrefs::GetInt("launches"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("launches", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("nickname"), "");
  EXPECT_EQ(PlayerPrefs::GetString("nickname", "Pilot"), "Pilot");
  EXPECT_FALSE(FileExists(PrefsFile())) << "reading alone writes nothing";
}

TEST_F(PlayerPrefsTest, ValuesSurviveANewRun) {
  PlayerPrefs::SetInt("launches", -2147483647 - 1);
  PlayerPrefs::SetInt("quality", 5);
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  PlayerPrefs::SetFloat("far", -std::numeric_limits<float>::infinity());
  PlayerPrefs::SetString("nickname", "Пилот \"ace\"\n");
  PlayerPrefs::SetString("", "empty key");
  ASSERT_TRUE(PlayerPrefs::Save());

  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("launches"), -2147483647 - 1);
  EXPECT_EQ(PlayerPrefs::GetInt("quality"), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  EXPECT_EQ(PlayerPrefs::GetFloat("far"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(PlayerPrefs::GetString("nickname"), "Пилот \"ace\"\n");
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
}

// A key holds one typed value; reading it as another type gives the default, as if it were missing.
TEST_F(PlayerPrefsTest, ReadingAsAnotherTypeGivesTheDefault) {
  PlayerPrefs::SetInt("asInt", 3);
  PlayerPrefs::SetFloat("asFloat", 2.5f);
  PlayerPrefs::SetString("asString", "12");
  for (bool afterNewRun : {false, true}) {
    SCOPED_TRACE(afterNewRun ? "after a new run" : "in memory");
    if (afterNewRun) {
      ASSERT_TRUE(PlayerPrefs::Save());
      NewRun();
    }
    EXPECT_EQ(PlayerPrefs::GetFloat("asInt", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("asInt", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("asFloat", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("asFloat", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("asString", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("asString", -1.0f), -1.0f);
    EXPECT_TRUE(PlayerPrefs::HasKey("asInt") && PlayerPrefs::HasKey("asFloat") && PlayerPrefs::HasKey("asString"));
  }
  PlayerPrefs::SetString("asInt", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("asInt", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("asInt"), "now text");
}

TEST_F(PlayerPrefsTest, DeletesReachTheFile) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::SetInt("c", 3);
  PlayerPrefs::Flush();
  PlayerPrefs::DeleteKey("b");
  PlayerPrefs::DeleteKey("never set");
  PlayerPrefs::Flush();
  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);

  PlayerPrefs::DeleteAll();
  PlayerPrefs::Flush();
  NewRun();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

// Changes wait for the host's Flush; a Flush with nothing new, or a change to the same value, writes nothing.
TEST_F(PlayerPrefsTest, ChangesAreWrittenByFlushOnlyWhenSomethingChanged) {
  PlayerPrefs::SetInt("launches", 1);
  PlayerPrefs::SetFloat("volume", 0.25f);
  EXPECT_FALSE(FileExists(PrefsFile()));
  PlayerPrefs::Flush();
  ASSERT_TRUE(FileExists(PrefsFile()));

  std::filesystem::remove(PrefsFile());
  PlayerPrefs::Flush();
  PlayerPrefs::SetInt("launches", 1);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::Flush();
  EXPECT_FALSE(FileExists(PrefsFile())) << "nothing changed, so nothing was written";

  PlayerPrefs::SetInt("launches", 2);
  PlayerPrefs::Flush();
  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("launches"), 2);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
}

TEST_F(PlayerPrefsTest, FileIsReadableJsonWithOneSectionPerType) {
  PlayerPrefs::SetInt("quality", 3);
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetString("nickname", "Ann");
  ASSERT_TRUE(PlayerPrefs::Save());
  auto doc = nlohmann::json::parse(ReadText(PrefsFile()));
  EXPECT_EQ(doc["int"]["quality"], 3);
  EXPECT_EQ(doc["string"]["nickname"], "Ann");
  EXPECT_NE(ReadText(PrefsFile()).find("0.1\n"), std::string::npos) << "floats are written in their shortest form";
}

TEST_F(PlayerPrefsTest, LoadDropsUnsavedChanges) {
  PlayerPrefs::SetInt("kept", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("unsaved", 2);
  PlayerPrefs::Load();
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

// A failed write keeps the changes pending (and the old file whole) until a later write succeeds.
TEST_F(PlayerPrefsTest, FailedSaveKeepsChangesPendingAndLogsOnce) {
  PlayerPrefs::SetInt("level", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  testing::StorageLogCapture log;
  AtomicFile::SetFaultForTests(EAtomicWriteFault::Rename);
  PlayerPrefs::SetInt("level", 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  PlayerPrefs::Flush();
  PlayerPrefs::Flush();
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(ReadText(PrefsFile()))["int"]["level"], 1);

  AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
  PlayerPrefs::Flush();
  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 2);
}

// [SECTION] Bad files

// A file we cannot use gives defaults and is kept, byte for byte, as prefs.json.bad.
TEST_F(PlayerPrefsTest, UnusableFileGivesDefaultsAndIsKeptAside) {
  const char* files[] = {
      "",
      "{\"int\": {\"a\": 1}",
      "not json",
      "[1, 2, 3]",
      "\"text\"",
      "{\"int\": {\"a\": \"\xff\xfe\"}}",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    testing::TempFolder folder;
    DataFolder::SetRoot(folder.Path());
    WriteText(folder.File("prefs.json"), text);
    testing::StorageLogCapture log;
    NewRun();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(ReadText(folder.File("prefs.json.bad")), text);

    PlayerPrefs::SetInt("a", 9);
    ASSERT_TRUE(PlayerPrefs::Save());
    NewRun();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
    EXPECT_EQ(ReadText(folder.File("prefs.json.bad")), text);
    PlayerPrefs::Reset();
  }
}

// Entries we cannot take are left out and logged; the rest is kept, and the original goes aside
// before the file is rewritten, so nothing that was in it is lost.
TEST_F(PlayerPrefsTest, PartlyBadFileKeepsGoodEntriesAndTheOriginal) {
  const std::string original = R"({
    "int": {"good": 1, "text": "x", "huge": 3000000000, "fraction": 1.5, "twice": 1},
    "float": {"volume": 0.5, "whole": 2, "word": "loud", "twice": 1.0},
    "string": {"name": "Ann", "number": 5},
    "extra": {}
  })";
  WriteText(PrefsFile(), original);
  testing::StorageLogCapture log;
  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
  for (const char* rejected : {"text", "huge", "fraction", "word", "number"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(rejected)) << rejected;
    EXPECT_TRUE(log.Contains(rejected)) << rejected;
  }
  EXPECT_TRUE(log.Contains("extra"));
  EXPECT_TRUE(PlayerPrefs::HasKey("twice"));
  EXPECT_TRUE(log.Contains("twice")) << "a key in two sections is reported";
  EXPECT_EQ(ReadText(PrefsFile() + ".bad"), original);

  // What was good is written back by the next flush, and reads cleanly from then on.
  PlayerPrefs::Flush();
  NewRun();
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
  EXPECT_FALSE(FileExists(PrefsFile() + ".bad.1"));
}

// When the bad file cannot be moved aside, it must not be overwritten either: this run saves nothing.
TEST_F(PlayerPrefsTest, BadFileThatCannotBeMovedAsideIsNeverOverwritten) {
  WriteText(PrefsFile(), "corrupt");
  testing::StorageLogCapture log;
  AtomicFile::SetFaultForTests(EAtomicWriteFault::KeepAside);
  NewRun();
  PlayerPrefs::SetInt("level", 3);
  AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_FALSE(PlayerPrefs::Save());
  PlayerPrefs::Flush();
  EXPECT_EQ(ReadText(PrefsFile()), "corrupt");
  EXPECT_TRUE(log.Contains("will not be saved"));
}

}  // namespace
}  // namespace engine

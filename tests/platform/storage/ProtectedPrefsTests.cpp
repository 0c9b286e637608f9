// ProtectedPrefs: values that survive a new run, and values edited outside the game that are ignored.
#include "platform/storage/ProtectedPrefs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using nlohmann::json;
using testing::FileExists;
using testing::ReadText;
using testing::WriteText;

// Saves integer prefs, changes their files on disk and reads them back, to check that a value is
// accepted only while its tag matches. The fixture points the static DataFolder at a temp folder
// and calls Reset, after which the next access loads from disk again. A test therefore saves, ends
// the run, edits a file and only then reads, with a log capture opened before that first read.
// Root, loaded values and write fault are process-wide, so TearDown puts them back for the next
// test.
class ProtectedPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolder::SetRoot(folder_.Path());
    ProtectedPrefs::Reset();
  }
  // Runs before folder_ is destroyed, so the root no longer names the folder when it is deleted. A
  // fault left set would make writes fail in later tests.
  void TearDown() override {
    AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
    ProtectedPrefs::Reset();
    DataFolder::SetRoot("");
  }
  static void NewRun() { ProtectedPrefs::Reset(); }
  std::string File() const { return folder_.File(ProtectedPrefs::kFileName); }
  json ReadFile() const { return json::parse(ReadText(File())); }
  void WriteFile(const json& doc) const { WriteText(File(), doc.dump()); }

  // Three values written by the game, then the run ends.
  void SaveThreeValues() {
    // A failed ASSERT leaves only this helper, not the calling test. SetInt writes at once, so no
    // flush is needed before the run ends.
    ASSERT_TRUE(ProtectedPrefs::SetInt("completed_Level01", 1));
    ASSERT_TRUE(ProtectedPrefs::SetInt("turret_y", 40));
    ASSERT_TRUE(ProtectedPrefs::SetInt("IsBanned", 0));
    NewRun();
  }

  testing::TempFolder folder_;
};

TEST_F(ProtectedPrefsTest, ValuesSurviveANewRun) {
  EXPECT_FALSE(ProtectedPrefs::HasKey("completed_Level01"));
  EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level01", -1), -1);
  ASSERT_TRUE(ProtectedPrefs::SetInt("completed_Level01", 1));
  // The lowest int is spelled as a subtraction because 2147483648 does not fit an int literal.
  ASSERT_TRUE(ProtectedPrefs::SetInt("filter_x", -2147483647 - 1));
  ASSERT_TRUE(ProtectedPrefs::SetInt("gone", 5));
  // The deletion has to reach the file by itself, as no later SetInt would carry it there.
  ProtectedPrefs::DeleteKey("gone");

  NewRun();
  EXPECT_TRUE(ProtectedPrefs::HasKey("completed_Level01"));
  EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level01"), 1);
  EXPECT_EQ(ProtectedPrefs::GetInt("filter_x"), -2147483647 - 1);
  EXPECT_FALSE(ProtectedPrefs::HasKey("gone"));
  EXPECT_FALSE(FileExists(File() + ".bad"));
}

TEST_F(ProtectedPrefsTest, SecretIsMadeOnceAndKeptInTheDataFolder) {
  ASSERT_TRUE(ProtectedPrefs::SetInt("a", 1));
  const std::string secret = ReadText(folder_.File(ProtectedPrefs::kSecretFileName));
  EXPECT_EQ(secret.size(), 33u) << "32 hex digits and a newline";
  NewRun();
  ASSERT_TRUE(ProtectedPrefs::SetInt("b", 2));
  EXPECT_EQ(ReadText(folder_.File(ProtectedPrefs::kSecretFileName)), secret);

  // Another install has another secret, so the same value carries another tag.
  const std::string tag = ReadFile()["a"]["tag"];
  testing::TempFolder other;
  DataFolder::SetRoot(other.Path());
  // The reset must follow SetRoot: without it the secret and values loaded from the first folder
  // would still be in memory. Key and value are again "a" and 1, so only the secret can make the
  // tags differ.
  NewRun();
  ASSERT_TRUE(ProtectedPrefs::SetInt("a", 1));
  EXPECT_NE(json::parse(ReadText(other.File(ProtectedPrefs::kFileName)))["a"]["tag"], tag);
}

// Each way of editing the file by hand is caught for that entry alone; the others still read.
TEST_F(ProtectedPrefsTest, EditedValuesAreLoggedAndReadAsMissing) {
  struct Case {
    const char* what;
    void (*edit)(json& doc);
  };
  // Several edits leave something valid in place. The entry copied from IsBanned has a tag that
  // matches its value 0, but under another key, so the tag must depend on the key too. 4294967297
  // is 2^32 + 1, which cut to 32 bits is 1, the value originally saved; the range has to be
  // checked before narrowing or the old tag would match.
  const Case cases[] = {
      {"value raised", [](json& doc) { doc["completed_Level01"]["value"] = 2; }},
      {"tag changed", [](json& doc) { doc["completed_Level01"]["tag"] = "0000000000000000"; }},
      {"tag removed", [](json& doc) { doc["completed_Level01"].erase("tag"); }},
      {"entry copied from another key", [](json& doc) { doc["completed_Level01"] = doc["IsBanned"]; }},
      {"value as text", [](json& doc) { doc["completed_Level01"]["value"] = "1"; }},
      {"value out of range", [](json& doc) { doc["completed_Level01"]["value"] = 4294967297LL; }},
      {"entry not an object", [](json& doc) { doc["completed_Level01"] = 1; }},
      {"field added", [](json& doc) { doc["completed_Level01"]["note"] = "x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    DataFolder::SetRoot(folder.Path());
    // Drops the previous case's values, so the three new ones are saved under this folder's own
    // secret.
    NewRun();
    SaveThreeValues();
    json doc = json::parse(ReadText(folder.File(ProtectedPrefs::kFileName)));
    c.edit(doc);
    WriteText(folder.File(ProtectedPrefs::kFileName), doc.dump());

    // Loading is lazy: SaveThreeValues ended with a reset, so the HasKey below is what reads the
    // edited file and logs.
    testing::StorageLogCapture log;
    EXPECT_FALSE(ProtectedPrefs::HasKey("completed_Level01"));
    EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level01", -1), -1);
    EXPECT_TRUE(log.Contains("completed_Level01"));
    EXPECT_EQ(ProtectedPrefs::GetInt("turret_y"), 40);
    // HasKey is used because the stored value is 0, which GetInt also gives for a missing key.
    EXPECT_TRUE(ProtectedPrefs::HasKey("IsBanned"));

    // The edited file is kept aside; the file left in place holds only what verified.
    EXPECT_EQ(ReadText(folder.File(std::string(ProtectedPrefs::kFileName) + ".bad")), doc.dump());
    NewRun();
    // Takes over the log sink from the first capture, so it holds just the lines of this second
    // load. None are expected, as the rejected entry is no longer in the file.
    testing::StorageLogCapture quiet;
    EXPECT_EQ(ProtectedPrefs::GetInt("turret_y"), 40);
    EXPECT_FALSE(ProtectedPrefs::HasKey("completed_Level01"));
    EXPECT_TRUE(quiet.Lines().empty());
    ProtectedPrefs::Reset();
  }
}

// Values tagged with a key that is gone can never verify again: they go aside in one piece, with
// one line that says why, instead of each being reported as changed outside the game.
TEST_F(ProtectedPrefsTest, ALostSecretKeepsTheOldValuesAsideWithOneMessage) {
  SaveThreeValues();
  const std::string values = ReadText(folder_.File(ProtectedPrefs::kFileName));
  std::filesystem::remove(folder_.File(ProtectedPrefs::kSecretFileName));
  testing::StorageLogCapture log;
  NewRun();
  EXPECT_FALSE(ProtectedPrefs::HasKey("completed_Level01"));
  EXPECT_FALSE(log.Contains("changed outside the game"));
  EXPECT_TRUE(log.Contains("key for")) << "the missing key is named once";
  EXPECT_EQ(ReadText(folder_.File(ProtectedPrefs::kFileName) + ".bad"), values);

  // Saving works again after the loss, and the 7 read back in the next run shows that the new tag
  // verifies. The old value was 40, so a leftover could not pass for it.
  ASSERT_TRUE(ProtectedPrefs::SetInt("turret_y", 7));
  testing::StorageLogCapture second;
  NewRun();
  EXPECT_EQ(ProtectedPrefs::GetInt("turret_y"), 7);
  EXPECT_FALSE(second.Contains("changed outside the game"));
}

TEST_F(ProtectedPrefsTest, UnusableFilesGiveDefaultsAndAreKeptAside) {
  struct Case {
    const char* file;
    const char* text;
  };
  // The damage is of different kinds: broken syntax, valid JSON that is not an object, a secret of
  // the right 32 characters that are not hex digits, and hex digits that are too few.
  const Case cases[] = {
      {ProtectedPrefs::kFileName, "{ broken"},
      {ProtectedPrefs::kFileName, "[]"},
      {ProtectedPrefs::kSecretFileName, "not hex at all, not hex at all!!"},
      {ProtectedPrefs::kSecretFileName, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    testing::TempFolder folder;
    DataFolder::SetRoot(folder.Path());
    NewRun();
    SaveThreeValues();
    WriteText(folder.File(c.file), c.text);
    testing::StorageLogCapture log;
    EXPECT_FALSE(ProtectedPrefs::HasKey("turret_y"));
    EXPECT_FALSE(log.Lines().empty());
    // The name kept aside follows the damaged file, so a bad secret is found under the secret's
    // own name plus ".bad".
    EXPECT_EQ(ReadText(folder.File(std::string(c.file) + ".bad")), c.text);
    ProtectedPrefs::Reset();
  }
}

TEST_F(ProtectedPrefsTest, FailedWriteKeepsValueForThisRunAndRetriesWithTheNextChange) {
  SaveThreeValues();
  AtomicFile::SetFaultForTests(EAtomicWriteFault::Rename);
  EXPECT_FALSE(ProtectedPrefs::SetInt("completed_Level02", 1));
  EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level02"), 1);
  // ReadFile also parses the text, so this shows the old file is still whole after the failed
  // rename.
  EXPECT_FALSE(ReadFile().contains("completed_Level02"));

  AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
  // Only Level03 is set here, yet Level02 is expected after the new run: a write carries all
  // values in memory, including those an earlier write failed to save.
  ASSERT_TRUE(ProtectedPrefs::SetInt("completed_Level03", 1));
  NewRun();
  EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level02"), 1);
  EXPECT_EQ(ProtectedPrefs::GetInt("completed_Level03"), 1);
}

}  // namespace
}  // namespace engine

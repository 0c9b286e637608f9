// AtomicFile: whole replacements, failures that leave the old file whole, reads, keeping bad files aside.
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

class AtomicFileTest : public ::testing::Test {
 protected:
  void TearDown() override { AtomicFile::SetFaultForTests(EAtomicWriteFault::None); }
  TempFolder folder_;
};

TEST_F(AtomicFileTest, WritesNewFileAndReplacesOldOneLeavingNoTempFiles) {
  const std::string path = folder_.File("save.bin");
  const std::string binary("first\0second\xff", 13);
  ASSERT_TRUE(AtomicFile::Write(path, binary));
  EXPECT_EQ(AtomicFile::Read(path), binary);

  ASSERT_TRUE(AtomicFile::Write(path, "shorter"));
  EXPECT_EQ(AtomicFile::Read(path), "shorter");
  ASSERT_TRUE(AtomicFile::Write(path, ""));
  EXPECT_EQ(AtomicFile::Read(path), "");
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"save.bin"});
}

// Every step of a write can fail; whichever does, the old file reads back whole and no temp file stays.
TEST_F(AtomicFileTest, FailedWriteAtAnyStepLeavesOldFileWhole) {
  const EAtomicWriteFault steps[] = {EAtomicWriteFault::CreateTemp, EAtomicWriteFault::WriteTemp,
                                     EAtomicWriteFault::SyncTemp, EAtomicWriteFault::Rename};
  const std::string path = folder_.File("prefs.json");
  const std::string old = "{\"int\": {\"level\": 7}}";
  WriteText(path, old);
  for (EAtomicWriteFault step : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    AtomicFile::SetFaultForTests(step);
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, std::string(100000, 'x'), &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadText(path), old);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"prefs.json"});
  }
  AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
  EXPECT_TRUE(AtomicFile::Write(path, "new"));
  EXPECT_EQ(ReadText(path), "new");
}

TEST_F(AtomicFileTest, WriteIntoMissingFolderFailsWithReason) {
  std::string error;
  EXPECT_FALSE(AtomicFile::Write(folder_.File("missing/prefs.json"), "x", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_F(AtomicFileTest, WriteIntoReadOnlyFolderLeavesOldFileWhole) {
  // A folder no one may add files to, root included: a process's own /proc folder. Its "comm"
  // file (the thread's name) can be written in place, so a write that did not go through a
  // new file and a rename would show there.
  const std::string comm = "/proc/self/comm";
  const std::string before = ReadText(comm);
  ASSERT_FALSE(before.empty());
  std::string error;
  EXPECT_FALSE(AtomicFile::Write(comm, "renamed\n", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadText(comm), before);

  // An ordinary user's read-only folder does the same; root may write there anyway.
  const std::string path = folder_.File("prefs.json");
  WriteText(path, "old");
  ::chmod(folder_.Path().c_str(), 0555);
  const bool written = AtomicFile::Write(path, "new");
  ::chmod(folder_.Path().c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"prefs.json"});
  }
}

TEST_F(AtomicFileTest, ReplacementKeepsPermissionsAndNewFilesArePrivate) {
  const std::string shared = folder_.File("shared.txt");
  WriteText(shared, "old");
  ::chmod(shared.c_str(), 0644);
  ASSERT_TRUE(AtomicFile::Write(shared, "new"));
  ASSERT_TRUE(AtomicFile::Write(folder_.File("fresh.txt"), "new"));

  struct stat info {};
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(folder_.File("fresh.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, ReadGivesNothingForMissingFileOrFolder) {
  EXPECT_EQ(AtomicFile::Read(folder_.File("none")), std::nullopt);
  EXPECT_EQ(AtomicFile::Read(folder_.Path()), std::nullopt);
}

TEST_F(AtomicFileTest, MoveAsideNumbersCopiesAndNeverOverwritesOne) {
  const std::string path = folder_.File("prefs.json");
  for (const char* text : {"first", "second", "third"}) {
    WriteText(path, text);
    EXPECT_TRUE(AtomicFile::MoveAside(path));
  }
  EXPECT_FALSE(testing::FileExists(path));
  EXPECT_EQ(ReadText(path + ".bad"), "first");
  EXPECT_EQ(ReadText(path + ".bad.1"), "second");
  EXPECT_EQ(ReadText(path + ".bad.2"), "third");

  EXPECT_FALSE(AtomicFile::MoveAside(path)) << "nothing left to move";
  WriteText(path, "other");
  EXPECT_TRUE(AtomicFile::MoveAside(path, ".old"));
  EXPECT_EQ(ReadText(path + ".old"), "other");
}

}  // namespace
}  // namespace engine

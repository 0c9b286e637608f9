// Every file the game reads and rewrites follows one rule: a file it cannot read is kept aside,
// the reason is logged, and it is never written over. Also: writes a kill interrupts, the data
// folder lock, and links.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frontend/CampaignStateList.h"
#include "core/PlayerState.h"
#include "frontend/PlayerStateList.h"
#include "platform/engine/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/StorageLog.h"
#include "platform/storage/StorageTestFolder.h"
#include "rounds/CampaignStats.h"

namespace spacetd {
namespace {

using engine::AtomicFile;
using engine::EAtomicWriteFault;
using engine::testing::ReadText;
using engine::testing::WriteText;

// One log for both channels: the storage layer's lines and the game's.
struct AllLogs {
  engine::LogCapture game;
  std::vector<std::string> storage;
  AllLogs() {
    engine::SetStorageLogSink([this](const std::string& line) { storage.push_back(line); });
  }
  ~AllLogs() { engine::SetStorageLogSink(nullptr); }
  bool Contains(const std::string& text) const {
    for (const std::string& line : storage)
      if (line.find(text) != std::string::npos) return true;
    return game.Contains(text);
  }
};

struct KeptFile {
  const char* name;
  std::function<void(const std::string& path)> load;
  std::function<bool(const std::string& path)> save;  // a write of fresh content
  const char* message;                               // what the log says about the unread file
};

std::vector<KeptFile> Files() {
  return {
      {"saves.bin", [](const std::string& p) { PlayerStateList::LoadFromFile(p); },
       [](const std::string& p) {
         PlayerStateList list;
         list.stateList.push_back(std::make_shared<PlayerState>());
         return list.SaveToFile(p);
       },
       "Saves file"},
      {"saves2.bin", [](const std::string& p) { tavro::CampaignStateList::LoadFromFile(p); },
       [](const std::string& p) { return tavro::CampaignStateList().SaveToFile(p); }, "Saves file"},
      {"stats.bin", [](const std::string& p) { CampaignStats::Load(p); },
       [](const std::string& p) { return CampaignStats().Save(p); }, "Round statistics"},
  };
}

class KeptFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::DataFolder::SetRoot(folder_.Path());
    AtomicFile::ResetForTests();
  }
  void TearDown() override {
    AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
    AtomicFile::SetStepHookForTests(nullptr);
    AtomicFile::ResetForTests();
    engine::PlayerPrefs::Reset();
    engine::DataFolder::SetRoot("");
  }
  engine::testing::TempFolder folder_;
};

// An unreadable file (damaged bytes, or a folder where the file should be) goes aside with its
// reason in the log; the next write then makes a new file and leaves the kept copy alone.
TEST_F(KeptFilesTest, AnUnreadableFileIsKeptAsideWithItsReasonAndNotWrittenOver) {
  for (const KeptFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::string path = folder_.File(file.name);
    WriteText(path, "damaged bytes");
    {
      AllLogs log;
      file.load(path);
      EXPECT_TRUE(log.Contains(file.message) && log.Contains("kept"));
    }
    EXPECT_EQ(ReadText(path + ".bad"), "damaged bytes");
    EXPECT_TRUE(file.save(path));
    EXPECT_EQ(ReadText(path + ".bad"), "damaged bytes");

    // A folder in the file's place cannot be read: said so in words, and moved aside too.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    {
      AllLogs log;
      file.load(path);
      EXPECT_TRUE(log.Contains("it is a folder, not a file"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(path + ".bad.1"));
    EXPECT_TRUE(file.save(path));
  }
}

// When the unread file cannot be kept aside, no write replaces it for the rest of the run.
TEST_F(KeptFilesTest, AFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  for (const KeptFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::string path = folder_.File(file.name);
    WriteText(path, "damaged bytes");
    AtomicFile::SetFaultForTests(EAtomicWriteFault::KeepAside);
    AllLogs log;
    file.load(path);
    AtomicFile::SetFaultForTests(EAtomicWriteFault::None);
    EXPECT_TRUE(log.Contains("could not move"));
    EXPECT_FALSE(file.save(path));
    EXPECT_EQ(ReadText(path), "damaged bytes");
    EXPECT_TRUE(log.Contains("could not be read or kept aside"));
  }
}

// The kept copies are bounded: the oldest goes, never the file just read, and the newest is last.
TEST_F(KeptFilesTest, KeptCopiesAreBoundedAndRotated) {
  const std::string path = folder_.File("saves.bin");
  const int moves = AtomicFile::kAsideCopies + 3;
  for (int i = 0; i < moves; ++i) {
    WriteText(path, "copy " + std::to_string(i));
    std::string keptAs;
    ASSERT_TRUE(AtomicFile::MoveAside(path, ".bad", &keptAs)) << i;
    EXPECT_EQ(ReadText(keptAs), "copy " + std::to_string(i));
  }
  EXPECT_EQ(ReadText(path + ".bad"), "copy 3");
  EXPECT_EQ(ReadText(path + ".bad." + std::to_string(AtomicFile::kAsideCopies - 1)), "copy " + std::to_string(moves - 1));
  EXPECT_FALSE(engine::testing::FileExists(path + ".bad." + std::to_string(AtomicFile::kAsideCopies)));
}

// A saves file the player linked elsewhere stays a link; the file it points to gets the save.
TEST_F(KeptFilesTest, ALinkedSavesFileStaysALink) {
  const std::string target = folder_.File("elsewhere.bin");
  const std::string path = folder_.File("saves.bin");
  PlayerStateList list;
  ASSERT_TRUE(list.SaveToFile(target));
  std::filesystem::create_symlink(target, path);
  list.stateList.push_back(std::make_shared<PlayerState>());
  ASSERT_TRUE(list.SaveToFile(path));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(PlayerStateList::LoadFromFile(target).stateList.size(), 1u);
}

// A second game on the same data folder is told so; the first one's lock is advisory (flock).
TEST_F(KeptFilesTest, TheDataFolderIsLockedAndStaleTempFilesGo) {
  WriteText(folder_.File(".saves.bin.tmp.Ab12Cd"), "half a save");
  WriteText(folder_.File("notes.tmp.txt"), "the player's own");
  int other = ::open(folder_.File(engine::DataFolder::kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  std::string error;
  EXPECT_FALSE(engine::DataFolder::Lock(error));
  EXPECT_NE(error.find("another game is already using the data folder"), std::string::npos) << error;
  EXPECT_TRUE(engine::testing::FileExists(folder_.File(".saves.bin.tmp.Ab12Cd"))) << "not ours to clean yet";
  ::close(other);

  AllLogs log;
  EXPECT_TRUE(engine::DataFolder::Lock(error)) << error;
  EXPECT_FALSE(engine::testing::FileExists(folder_.File(".saves.bin.tmp.Ab12Cd")));
  EXPECT_TRUE(engine::testing::FileExists(folder_.File("notes.tmp.txt")));
  EXPECT_TRUE(log.Contains("removed 1 unfinished temporary file"));
}

// [SECTION] Kills

int killAtWrite = 0;
EAtomicWriteFault killAtStep = EAtomicWriteFault::None;
int writesSeen = 0;

void KillHere(EAtomicWriteFault step, const std::string&) {
  if (step == EAtomicWriteFault::CreateTemp) ++writesSeen;
  if (writesSeen == killAtWrite && step == killAtStep) ::kill(::getpid(), SIGKILL);
}

// A half-bad preferences file is copied aside and rewritten with its good entries at start. The
// start is killed at every step of both writes: the next start always finds the good entries.
TEST_F(KeptFilesTest, AKilledStartNeverLosesTheGoodPreferences) {
  const std::string prefs = folder_.File(engine::PlayerPrefs::kFileName);
  const std::string halfBad = R"({ "int": { "good": 7, "bad": "x" }, "string": { "name": "Ann" } })";
  for (int write = 1; write <= 2; ++write) {
    for (EAtomicWriteFault step : {EAtomicWriteFault::CreateTemp, EAtomicWriteFault::WriteTemp,
                                   EAtomicWriteFault::SyncTemp, EAtomicWriteFault::Rename}) {
      SCOPED_TRACE("write " + std::to_string(write) + ", step " + std::to_string(static_cast<int>(step)));
      for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) std::filesystem::remove_all(entry);
      WriteText(prefs, halfBad);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        killAtWrite = write;
        killAtStep = step;
        AtomicFile::SetStepHookForTests(KillHere);
        engine::SetStorageLogSink([](const std::string&) {});
        engine::PlayerPrefs::Load();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed where it should be";

      AtomicFile::RemoveStaleTemps(folder_.Path());  // what the next start's lock does
      AtomicFile::ResetForTests();
      engine::PlayerPrefs::Reset();
      engine::SetStorageLogSink([](const std::string&) {});
      engine::PlayerPrefs::Load();
      engine::SetStorageLogSink(nullptr);
      EXPECT_EQ(engine::PlayerPrefs::GetInt("good"), 7);
      EXPECT_EQ(engine::PlayerPrefs::GetString("name"), "Ann");
      for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
      // The half-bad original is kept whole in one of the copies.
      bool kept = false;
      for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        kept = kept || (entry.path().filename().string().find(".bad") != std::string::npos && ReadText(entry.path().string()) == halfBad);
      EXPECT_TRUE(kept);
      engine::PlayerPrefs::Reset();
    }
  }
}

}  // namespace
}  // namespace spacetd

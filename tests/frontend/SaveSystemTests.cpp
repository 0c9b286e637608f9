// The save list in memory: autosave trimming, manual saves, deletions and one-off clean-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "FrontendFixture.h"
#include "SaveSamples.h"
#include "frontend/PlayerBugs.h"

namespace spacetd::test {
namespace {

// A snapshot as the running game would give it, taken at minute `minute` of one day.
PlayerStatePtr Snapshot(const std::string& nick, int minute, bool survival = false, const std::string& firstVersion = "1.0") {
  auto state = std::make_shared<PlayerState>();
  state->nickName = nick;
  char date[32];
  // Zero padding makes the text sort in time order: minute 65 becomes 01:05:00. Minutes from 0 to
  // 1439 stay within the one day.
  std::snprintf(date, sizeof date, "2024-05-01 %02d:%02d:00", minute / 60, minute % 60);
  state->dateTime = date;
  state->firstVersion = firstVersion;
  // A survival save is told from a campaign save only by having spawner data, so an empty object
  // is enough.
  if (survival) state->dynSpawner = std::make_shared<DynSpawnerData>();
  return state;
}

// Keeps the order of the list it is given, so callers can check sorting as well as counts. A save
// without a date appears as the text "null".
std::vector<std::string> Dates(const std::vector<PlayerStatePtr>& states, const std::string& nick) {
  std::vector<std::string> dates;
  for (const PlayerStatePtr& state : states) {
    if (state->nickName == nick) dates.push_back(state->dateTime.value_or("null"));
  }
  return dates;
}

// Gives each test a running minute counter, so saves made one after another have rising dates, and
// a way to read the file apart from the lists in memory.
class SaveSystemTest : public FrontendTest {
 protected:
  int minute_ = 0;
  PlayerStatePtr Next(const std::string& nick, bool survival = false, const std::string& firstVersion = "1.0") {
    // The counter goes up before use: the first save of a test is at minute 1, and each later one
    // is newer than those before it.
    return Snapshot(nick, ++minute_, survival, firstVersion);
  }
  // The file as a new run would read it.
  static PlayerStateList OnDisk() { return PlayerStateList::LoadFromFile(SaveSystem::FilePath()); }
};

TEST_F(SaveSystemTest, AnAutosaveKeepsTheNewestEarlierAutosavesOfItsNicknameOnly) {
  struct Case {
    int limit, earlierA, earlierB, keptA, keptB;
  };
  // The limit counts earlier autosaves, and the new one comes on top: limit 3 with 5 earlier ones
  // leaves 3 + 1 = 4. Limit 0 switches trimming off, so 5 + 1 = 6 remain. With 2 earlier ones and
  // limit 3 nothing is trimmed. B's count stays as it was in each case.
  for (Case c : {Case{3, 5, 2, 4, 2}, Case{0, 5, 2, 6, 2}, Case{1, 1, 3, 2, 3}, Case{3, 2, 0, 3, 0}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    SaveSystem::Reset();
    // Clearing memory is not enough: the first save after a reset reads the file again, which
    // would bring back the previous case's saves.
    std::filesystem::remove(SaveSystem::FilePath());
    // No trimming while the earlier autosaves are built up, so the limit under test acts once, on
    // the last autosave.
    SettingsFlat::AutosaveLimit = 0;
    std::vector<std::string> expectedA;
    for (int i = 0; i < std::max(c.earlierA, c.earlierB); ++i) {
      // A and B take turns, so their dates interleave and trimming has to pick A's saves out of a
      // mixed list.
      if (i < c.earlierA) SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false);
      if (i < c.earlierB) SaveSystem::AddAutoSave(Next("B"), SaveSystem::kAfterFinish, true);
    }
    // This manual save is newer than the earlier autosaves of A. It must neither use up a place in
    // the limit nor be trimmed, hence the + 1 further down.
    SaveSystem::AddPlayerSave(Next("A"), "Manual");

    SettingsFlat::AutosaveLimit = c.limit;
    ASSERT_TRUE(SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false));

    std::vector<std::string> autosavesA = Dates(SaveSystem::listAutoSaves, "A");
    EXPECT_EQ(autosavesA.size(), static_cast<size_t>(c.keptA));
    EXPECT_EQ(Dates(SaveSystem::listAutoSaves, "B").size(), static_cast<size_t>(c.keptB));
    // Newest first, and the ones kept are the newest.
    EXPECT_TRUE(std::is_sorted(autosavesA.rbegin(), autosavesA.rend()));
    // The autosave just added is the last state and must head the list.
    EXPECT_EQ(autosavesA.front(), *SaveSystem::lastState->dateTime);
    // The save list holds the same autosaves plus the manual save, and so does the file.
    EXPECT_EQ(Dates(SaveSystem::listSaves.stateList, "A").size(), static_cast<size_t>(c.keptA) + 1);
    EXPECT_EQ(Dates(OnDisk().stateList, "A"), Dates(SaveSystem::listSaves.stateList, "A"));
    EXPECT_EQ(Dates(OnDisk().stateList, "B").size(), static_cast<size_t>(c.keptB));
  }
}

TEST_F(SaveSystemTest, AnAutosaveIsMarkedAndBecomesTheLastState) {
  PlayerStatePtr snapshot = Next("A");
  ASSERT_TRUE(SaveSystem::AddAutoSave(snapshot, SaveSystem::kAfterFinish, true));
  // Compares pointers: the list works on the very object it was given, so the name and flags are
  // set on the caller's snapshot.
  EXPECT_EQ(SaveSystem::lastState, snapshot);
  PlayerStateList disk = OnDisk();
  ASSERT_EQ(disk.stateList.size(), 1u);
  EXPECT_EQ(disk.stateList[0]->name, "After finish");
  EXPECT_TRUE(disk.stateList[0]->autoSave);
  EXPECT_TRUE(disk.stateList[0]->roundFinished);
}

TEST_F(SaveSystemTest, AManualSaveReplacesManualSavesOfItsNameOnly) {
  SaveSystem::AddPlayerSave(Next("B"), "Base");
  SaveSystem::AddPlayerSave(Next("A"), "Other");
  SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false);
  SaveSystem::AddPlayerSave(Next("A"), SaveSystem::kBeforeStart);

  // The name alone decides, not the nickname: A's "Base" pushes out B's "Base". Autosaves are
  // passed over even when the name matches, which is why two "Before start" entries remain.
  ASSERT_TRUE(SaveSystem::AddPlayerSave(Next("A"), "Base"));

  std::vector<std::string> names;
  for (const PlayerStatePtr& state : SaveSystem::listSaves.stateList) names.push_back(*state->nickName + " " + *state->name);
  // Newest first: B's "Base" went, the autosave named "Before start" stayed beside the manual one.
  EXPECT_EQ(names, (std::vector<std::string>{"A Base", "A Before start", "A Before start", "A Other"}));
  EXPECT_FALSE(SaveSystem::lastState->autoSave);
  EXPECT_EQ(SaveSystem::listAutoSaves.size(), 1u);
  EXPECT_EQ(OnDisk().stateList.size(), 4u);
}

TEST_F(SaveSystemTest, DeletingSurvivalSavesAlsoForgetsTheirAutosaves) {
  SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false);
  SaveSystem::AddAutoSave(Next("A", true), SaveSystem::kBeforeStart, false);
  SaveSystem::AddPlayerSave(Next("A", true), "Survival");

  // Removes the survival autosave and the survival manual save together, leaving one of three
  // saves. Both lists must drop the autosave, or the trimming below would count a save that no
  // longer exists.
  ASSERT_TRUE(SaveSystem::DeleteSurviveSaves());
  EXPECT_EQ(SaveSystem::listSaves.stateList.size(), 1u);
  ASSERT_EQ(SaveSystem::listAutoSaves.size(), 1u);
  EXPECT_FALSE(SaveSystem::listAutoSaves[0]->dynSpawner);
  EXPECT_EQ(OnDisk().stateList.size(), 1u);

  // A deleted autosave no longer counts against the limit: the campaign autosave survives.
  SettingsFlat::AutosaveLimit = 1;
  // One earlier autosave may stay, so the file ends with 1 + 1 = 2. Had the newer survival
  // autosave still been counted, it would have taken that place and the campaign one would have
  // been trimmed.
  SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false);
  EXPECT_EQ(OnDisk().stateList.size(), 2u);
}

TEST_F(SaveSystemTest, DeletingByFirstVersionAlsoForgetsTheirAutosaves) {
  SaveSystem::AddAutoSave(Next("A", false, "0.9"), SaveSystem::kBeforeStart, false);
  SaveSystem::AddAutoSave(Next("A", false, "1.0"), SaveSystem::kBeforeStart, false);
  SaveSystem::AddPlayerSave(Next("B", false, "0.9"), "Old");

  // Looks only at the version a game was begun under: A's autosave and B's manual save both go,
  // whatever their nickname or kind.
  ASSERT_TRUE(SaveSystem::DeleteByInitVersion("0.9"));
  ASSERT_EQ(SaveSystem::listSaves.stateList.size(), 1u);
  EXPECT_EQ(SaveSystem::listSaves.stateList[0]->firstVersion, "1.0");
  ASSERT_EQ(SaveSystem::listAutoSaves.size(), 1u);
  // Both lists point to the same object rather than to equal copies, so a change made through one
  // is seen through the other.
  EXPECT_EQ(SaveSystem::listAutoSaves[0], SaveSystem::listSaves.stateList[0]);
  EXPECT_EQ(OnDisk().stateList.size(), 1u);
}

TEST_F(SaveSystemTest, DeletionsThatFindNothingDoNotRewriteTheFile) {
  SaveSystem::AddPlayerSave(Next("A", false, "1.0"), "Kept");
  // With the file gone, a rewrite would show as the file coming back. The save itself is still in
  // the list in memory.
  std::filesystem::remove(SaveSystem::FilePath());

  // Finding nothing to delete counts as success, so the result does not tell whether a save was
  // removed.
  EXPECT_TRUE(SaveSystem::DeleteSurviveSaves());
  EXPECT_TRUE(SaveSystem::DeleteByInitVersion("0.9"));
  EXPECT_FALSE(Exists("saves.bin"));

  // Deleting a save that is not listed still writes.
  EXPECT_TRUE(SaveSystem::DeleteSave(Next("A")));
  // The unknown save changes nothing in memory, so the write puts the one kept save back on disk.
  EXPECT_EQ(OnDisk().stateList.size(), 1u);
}

TEST_F(SaveSystemTest, DeleteSaveAndClearSavesEmptyBothLists) {
  PlayerStatePtr autosave = Next("A");
  SaveSystem::AddAutoSave(autosave, SaveSystem::kBeforeStart, false);
  SaveSystem::AddPlayerSave(Next("A"), "Manual");

  ASSERT_TRUE(SaveSystem::DeleteSave(autosave));
  EXPECT_TRUE(SaveSystem::listAutoSaves.empty());
  EXPECT_EQ(SaveSystem::listSaves.stateList.size(), 1u);

  // Clearing writes an empty list instead of removing the file, so a later start finds a readable
  // file with no saves in it.
  ASSERT_TRUE(SaveSystem::ClearSaves());
  EXPECT_TRUE(SaveSystem::listSaves.stateList.empty());
  EXPECT_TRUE(OnDisk().stateList.empty());
  EXPECT_TRUE(Exists("saves.bin"));
}

TEST_F(SaveSystemTest, ASaveBeforeTheListWasEverReadKeepsTheSavesOnDisk) {
  PlayerStateList disk;
  disk.stateList = {Next("A"), Next("B")};
  // Written past the save system, so its lists in memory know nothing of these two saves yet.
  ASSERT_TRUE(disk.SaveToFile(SaveSystem::FilePath()));

  // A run that started straight in the battle, without the main menu's Init.
  ASSERT_TRUE(SaveSystem::AddAutoSave(Next("A"), SaveSystem::kBeforeStart, false));
  // 2 on disk plus the new one. The save has to read the file first; writing the unread, empty
  // list would have left only 1.
  EXPECT_EQ(OnDisk().stateList.size(), 3u);
  EXPECT_TRUE(SaveSystem::initiated);
}

TEST_F(SaveSystemTest, SavesOfTheSameSecondListTheLatestFirst) {
  PlayerStatePtr first = Snapshot("A", 5);
  // The same minute on purpose: the dates are equal, so order can only come from which save was
  // added last.
  PlayerStatePtr second = Snapshot("A", 5);
  SaveSystem::AddAutoSave(first, SaveSystem::kBeforeStart, false);
  SaveSystem::AddAutoSave(second, SaveSystem::kAfterFinish, true);
  EXPECT_EQ(SaveSystem::listSaves.stateList, (std::vector<PlayerStatePtr>{second, first}));
  EXPECT_EQ(SaveSystem::listAutoSaves, (std::vector<PlayerStatePtr>{second, first}));
}

TEST_F(SaveSystemTest, TheFileIsReadOnceAtInitAndAgainOnRefresh) {
  PlayerStateList disk;
  disk.stateList = {Next("A"), Next("A")};
  disk.stateList[1]->autoSave = true;
  ASSERT_TRUE(disk.SaveToFile(SaveSystem::FilePath()));

  SaveSystem::Init();
  ASSERT_EQ(SaveSystem::listSaves.stateList.size(), 2u);
  ASSERT_EQ(SaveSystem::listAutoSaves.size(), 1u);
  // The load keeps the file's order: the autosave stays at index 1 although its date is the newer
  // one. The autosave list is built from the same objects.
  EXPECT_EQ(SaveSystem::listAutoSaves[0], SaveSystem::listSaves.stateList[1]);

  disk.stateList.push_back(Next("B"));
  ASSERT_TRUE(disk.SaveToFile(SaveSystem::FilePath()));
  // A second Init does nothing, so the save added to the file behind its back stays unseen until
  // RefreshList reads it.
  SaveSystem::Init();
  EXPECT_EQ(SaveSystem::listSaves.stateList.size(), 2u);
  SaveSystem::RefreshList();
  EXPECT_EQ(SaveSystem::listSaves.stateList.size(), 3u);
}

TEST_F(SaveSystemTest, CleanUpsRunOnceAndMarkThemselves) {
  struct Case {
    const char* what;
    PlayerBugs bug;
    bool markedBefore;
    std::vector<std::string> left;  // nickname of each save left, newest first
  };
  std::vector<Case> cases = {
      {"all saves", {"2.0", true, false, false}, false, {}},
      {"survival saves", {"2.0", false, true, false}, false, {"campaign-old", "campaign-new"}},
      {"saves begun under its version", {"0.9", false, false, true}, false, {"survival", "campaign-new"}},
      {"an applied one", {"2.0", true, true, true}, true, {"survival", "campaign-old", "campaign-new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the lists left in memory by the previous case, so the three saves below start from
    // nothing.
    NewRun();
    std::filesystem::remove(SaveSystem::FilePath());
    // Restarting the counter gives the saves the same dates in each case.
    minute_ = 0;
    SaveSystem::AddPlayerSave(Next("campaign-new", false, "1.0"), "1");
    SaveSystem::AddPlayerSave(Next("campaign-old", false, "0.9"), "2");
    SaveSystem::AddAutoSave(Next("survival", true, "1.0"), SaveSystem::kBeforeStart, false);
    // Three cases share version 2.0, so a mark left by the first would make the next one look
    // already applied.
    engine::PlayerPrefs::DeleteAll();
    // 7 instead of 1, so that a mark which was there before can be told from one that Apply
    // writes.
    if (c.markedBefore) engine::PlayerPrefs::SetInt("bug_" + c.bug.version, 7);

    EXPECT_EQ(c.bug.IsActive(), c.markedBefore);
    // The caller makes the check, as here: a clean-up with a mark is skipped, and its saves stay
    // even with the three deletions switched on.
    if (!c.bug.IsActive()) c.bug.Apply();

    std::vector<std::string> left;
    for (const PlayerStatePtr& state : OnDisk().stateList) left.push_back(*state->nickName);
    EXPECT_EQ(left, c.left);
    EXPECT_TRUE(c.bug.IsActive());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("bug_" + c.bug.version), c.markedBefore ? 7 : 1);
  }
}

}  // namespace
}  // namespace spacetd::test

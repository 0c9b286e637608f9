// The saves file: what it holds, how it reads back, and what an unreadable or unwritable file does.
#include <gtest/gtest.h>

#include <fstream>
#include <span>

#include "FrontendFixture.h"
#include "SaveSamples.h"
#include "frontend/SaveGraphReader.h"
#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveStreamReader.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"

namespace spacetd::test {
namespace {

using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

// Round-trips sample saves between the record lists and their bytes, and puts damaged or foreign
// bytes at the saves path to see what loading makes of them. The dedicated save writer and
// streaming reader are held against the general ones: bytes, printed forms and error messages must
// agree. The byte helpers feed the in-memory comparisons, while the fixture's path serves the
// tests that go through load, save and the static list in SaveSystem. Printed forms compare
// values; pointer comparisons show which records are shared.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Goes through the general writer, so a test can build graphs the save writer would not produce.
// The check is an EXPECT because ASSERT needs a void function; after a failure the caller gets an
// empty string.
std::string Encode(const NrbfValue& root) {
  engine::NrbfWriter writer;
  auto bytes = writer.Write(root);
  EXPECT_TRUE(bytes) << writer.Error();
  return bytes ? Bytes(*bytes) : std::string();
}

// Uses the save writer instead. The overload is picked by argument type, so Encode(Decode(x))
// takes the general path and Encode(list) this one.
std::string Encode(const PlayerStateList& list) { return Bytes(SaveGraphWriter::Write(list)); }

// Builds the generic object graph and no save records, which lets tests look at class and member
// names as stored.
NrbfValue Decode(const std::string& bytes) {
  engine::NrbfReader reader;
  auto root = reader.Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(root) << reader.Error();
  return root ? *root : NrbfValue();
}

// The path is the one SaveSystem writes to as well, so a test can save through one and load
// through the other.
class SaveFileTest : public FrontendTest {
 protected:
  std::string SavesPath() const { return File("saves.bin"); }
  // Plain writes: setting up a file needs none of the atomic write's flushing.
  void WriteRaw(const std::string& bytes) const {
    // Truncating matters where a test writes the path again: no bytes of a longer earlier file may
    // remain behind a shorter one.
    std::ofstream file(SavesPath(), std::ios::binary | std::ios::trunc);
    file << bytes;
    // ASSERT here leaves WriteRaw, not the test that called it.
    ASSERT_TRUE(file.good());
  }
};

TEST_F(SaveFileTest, EveryFieldAndEverySharedRecordReadsBack) {
  PlayerStateList written = SampleList("full");
  ASSERT_TRUE(written.SaveToFile(SavesPath()));
  PlayerStateList read = PlayerStateList::LoadFromFile(SavesPath());
  EXPECT_EQ(SavePrinter::Print(read), SavePrinter::Print(written));

  // The colour the two turrets and the inventory copy share is still one record.
  ASSERT_EQ(read.stateList.size(), 2u);
  const PlayerState& campaign = *read.stateList[0];
  const SerializableColorPtr& gold = (*campaign.listTurrets)[0]->skinColor;
  // Compares pointers, not colour values: two equal but separate records would fail.
  EXPECT_EQ((*campaign.listTurrets)[2]->skinColor, gold);
  EXPECT_EQ((*campaign.inventory)[0]->skinColor, gold);
  // The inventory entry is a copy of the turret, so it is its own record even though both point to
  // one colour.
  EXPECT_NE((*campaign.inventory)[0], (*campaign.listTurrets)[0]);
  // A set-aside copy would mean the load had rejected the file.
  EXPECT_FALSE(Exists("saves.bin.bad"));
}

TEST_F(SaveFileTest, ClassesAreNamedWithoutNamespaceAndListOwnFieldsBeforeInherited) {
  NrbfValue root = Decode(Encode(SampleList("full")));
  NrbfObjectPtr list = root.AsObject();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ClassName(), "PlayerStateList");
  EXPECT_EQ(list->LibraryName(), kSaveLibrary);
  NrbfObjectPtr states = list->GetObject("stateList");
  ASSERT_TRUE(states);
  EXPECT_EQ(states->ClassName(),
            "System.Collections.Generic.List`1[[PlayerState, SpaceTD, Version=0.0.0.0, Culture=neutral, "
            "PublicKeyToken=null]]");
  EXPECT_TRUE(states->IsSystemClass());
  ASSERT_EQ(states->MemberCount(), 3u);
  EXPECT_EQ(states->MemberName(0), "_items");
  EXPECT_EQ(states->MemberName(1), "_size");
  EXPECT_EQ(states->MemberName(2), "_version");
  // Two saves in a list grown one by one: four places, the last two null.
  EXPECT_EQ(states->GetArray("_items")->Size(), 4u);
  EXPECT_TRUE(states->GetArray("_items")->At(3).IsNull());

  // GetObjectList steps through the List wrapper checked above and hands back its elements.
  NrbfObjectPtr save = list->GetObjectList("stateList")[0];
  std::vector<std::string> members;
  for (size_t i = 0; i < save->MemberCount(); ++i) members.push_back(save->MemberName(i));
  // The order is part of the format, not just the set of names: the streaming reader declines a
  // save whose members come in another order.
  EXPECT_EQ(members, (std::vector<std::string>{
                         "maxHealth", "maxLevel", "maxRound", "turretIndex", "notifier", "lvlStationHull",
                         "lvlStationRegen", "listTurrets", "dynSpawner", "campaignStates", "inventory", "tasks",
                         "name", "nickName", "dateTime", "credits", "crystals", "scores", "level", "round",
                         "firstVersion", "currentVersion", "autoSave", "roundFinished"}));
  NrbfObjectPtr turret = save->GetObjectList("listTurrets")[0];
  EXPECT_EQ(turret->ClassName(), "TurretState");
  // These floats are exact in binary, so plain equality is enough.
  EXPECT_EQ(turret->GetObject("skinColor")->GetValues<float>("colorStore"), (std::vector<float>{1, 0.5f, 0, 1}));
  EXPECT_EQ(save->GetObject("notifier")->MemberName(0), "listTags");
}

// The save writer streams the records without building their graph; the general writer, given the
// graph those bytes hold, must lay it out the same: ids, class descriptions, references, null runs.
TEST_F(SaveFileTest, SavesAreLaidOutAsTheGeneralWriterLaysOutTheirGraph) {
  PlayerStateList list = SampleList("full");
  auto second = std::make_shared<TurretState2>();
  second->priorities = std::vector<int>{3, 1, 2, 4, 5};
  // Shares a colour between two saves, so the later one has to refer back to a record written with
  // the first.
  second->skinColor = (*list.stateList[0]->listTurrets)[0]->skinColor;
  PlayerStatePtr extra = SingleSample();
  extra->name = std::nullopt;
  extra->notifier->SetListTags(std::vector<NullableString>{std::nullopt, std::nullopt, "event_Start"});
  // Puts a run of two nulls in the middle and a single one at the end, with a turret from the
  // first save between them.
  extra->inventory = std::vector<TurretStatePtr>{second, nullptr, nullptr, (*list.stateList[0]->inventory)[0], nullptr};
  extra->campaignStates = list.stateList[0]->campaignStates;
  list.stateList.push_back(extra);
  // The same save pointer twice: the fourth entry must be a reference to the second, not another
  // copy.
  list.stateList.push_back(list.stateList[1]);

  std::string direct = Encode(list);
  // Decode and the general writer rebuild the stream from its graph alone, so any difference in
  // layout shows as differing bytes.
  EXPECT_EQ(Encode(Decode(direct)), direct);
  // Matching bytes would not reveal a value the save writer left out, so the content is compared
  // with the original list too.
  EXPECT_EQ(SavePrinter::Print(SaveGraphReader().List(Decode(direct))), SavePrinter::Print(list));
}

// Declared ahead because a test uses it before its definition further down.
NrbfValue WithMember(const std::string& member, const engine::NrbfMemberType& type, NrbfValue value);

// What the general reader makes of the bytes, in the printed form, or its error.
std::string ThroughGraph(const std::string& bytes) {
  engine::NrbfReader reader;
  auto root = reader.Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  try {
    // A stream that cannot be read is thrown as the same error type that a graph of the wrong
    // shape raises, so both end up as one "error: " text.
    if (!root) throw engine::NrbfError(reader.Error());
    return SavePrinter::Print(SaveGraphReader().List(*root));
  } catch (const engine::NrbfError& error) {
    return std::string("error: ") + error.what();
  }
}

// Takes the game's own entry point and reports in the same form as ThroughGraph, so the two can be
// compared directly, whether they succeed or fail.
std::string Parsed(const std::string& bytes) {
  try {
    return SavePrinter::Print(PlayerStateList::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  } catch (const engine::NrbfError& error) {
    return std::string("error: ") + error.what();
  }
}

// An empty result means the streaming reader declined the bytes, not that they are bad; a file in
// another member order is declined and still loads.
std::optional<PlayerStateList> Streamed(const std::string& bytes) {
  return SaveStreamReader::TryRead(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Our files are read straight into the records, with what the general reader makes of them:
// shared records stay shared, null entries, lists and texts stay null, the second campaign's
// turret keeps its class.
TEST_F(SaveFileTest, TheStreamingReaderReadsOurFilesAsTheGeneralReaderDoes) {
  PlayerStateList list = SampleList("full");
  auto second = std::make_shared<TurretState2>();
  second->priorities = std::vector<int>{3, 1, 2, 4, 5};
  second->skinColor = (*list.stateList[0]->listTurrets)[0]->skinColor;
  PlayerStatePtr extra = SingleSample();
  extra->name = std::nullopt;
  extra->notifier->SetListTags(std::vector<NullableString>{std::nullopt, "event_Start", "event_Start"});
  extra->inventory = std::vector<TurretStatePtr>{second, nullptr, nullptr, (*list.stateList[0]->inventory)[0], nullptr};
  extra->campaignStates = list.stateList[0]->campaignStates;
  extra->tasks = std::nullopt;
  list.stateList.push_back(extra);
  list.stateList.push_back(nullptr);
  list.stateList.push_back(list.stateList[1]);

  for (const PlayerStateList& sample : {list, SampleList("single"), SampleList("empty")}) {
    std::string bytes = Encode(sample);
    std::optional<PlayerStateList> streamed = Streamed(bytes);
    // Without this the comparison could not tell a declined file from one that was read.
    ASSERT_TRUE(streamed);
    EXPECT_EQ(SavePrinter::Print(*streamed), ThroughGraph(bytes));
  }
  std::optional<PlayerStateList> streamed = Streamed(Encode(list));
  // Five entries were written: two samples, the extra save, a null and the second sample again.
  // The null save is left out on reading, so four remain and the repeat moves from index 4 to 3.
  ASSERT_EQ(streamed->stateList.size(), 4u);
  EXPECT_EQ(streamed->stateList[1], streamed->stateList[3]);
  EXPECT_TRUE(std::dynamic_pointer_cast<TurretState2>((*streamed->stateList[2]->inventory)[0]));
}

// Anything else goes to the general reader, which decides: another member order it reads by
// name, files that are not save lists it refuses with its message. A good file with a byte
// changed anywhere reads as the general reader reads it.
TEST_F(SaveFileTest, WhatTheStreamingReaderDoesNotTakeTheGeneralReaderDecides) {
  NrbfObjectPtr good = Decode(Encode(SampleList("single"))).AsObject()->GetObjectList("stateList")[0];
  auto reordered = NrbfObject::Make("PlayerState", kSaveLibrary);
  // Walks the members backwards. The test comes before the decrement because size_t cannot go
  // below zero: with 24 members it visits 23 down to 0 and then stops.
  for (size_t i = good->MemberCount(); i-- > 0;) reordered->Add(good->MemberName(i), good->MemberType(i), good->Value(i));
  auto root = NrbfObject::Make("PlayerStateList", kSaveLibrary);
  root->Add("stateList", engine::NrbfList::MemberType(SaveClassType("PlayerState")),
            engine::NrbfList::Make(SaveClassType("PlayerState"), {NrbfValue(reordered)}));
  std::string otherOrder = Encode(NrbfValue(root));
  EXPECT_FALSE(Streamed(otherOrder));
  EXPECT_EQ(Parsed(otherOrder), SavePrinter::Print(SampleList("single")));

  std::string floatCredits = Encode(WithMember("credits", engine::NrbfMemberType::PrimitiveOf<float>(), NrbfValue(1.5f)));
  EXPECT_FALSE(Streamed(floatCredits));
  EXPECT_EQ(Parsed(floatCredits), ThroughGraph(floatCredits));
  // The equality above would also hold if both readers accepted the float; this pins down that
  // they refuse it.
  EXPECT_TRUE(Parsed(floatCredits).starts_with("error: "));

  // (EveryTruncationOfAGoodFileIsUnreadable cuts it short.)
  std::string full = Encode(SampleList("full"));
  for (size_t at = 0; at < full.size(); ++at) {
    // Flips one bit per byte: the top bit at even positions, the lowest at odd ones. Byte 0 is
    // changed by 0x80, byte 1 by 0x01.
    uint8_t change = at % 2 ? 0x01 : 0x80;
    std::string damaged = full;
    damaged[at] = static_cast<char>(static_cast<uint8_t>(damaged[at]) ^ change);
    // Some changes still give a readable file with another value, others an error; either is
    // accepted as long as both paths agree, down to the message.
    ASSERT_EQ(Parsed(damaged), ThroughGraph(damaged)) << "byte " << at << " changed by " << int(change);
  }
}

TEST_F(SaveFileTest, TheSecondCampaignsTurretKeepsItsClassAndPriorities) {
  auto second = std::make_shared<TurretState2>();
  second->turretName = "Zeus";
  second->priorities = std::vector<int>{3, 1, 2};
  PlayerStateList list = SampleList("single");
  list.stateList[0]->inventory = std::vector<TurretStatePtr>{second};
  ASSERT_TRUE(list.SaveToFile(SavesPath()));

  PlayerStateList read = PlayerStateList::LoadFromFile(SavesPath());
  // The cast gives null if the turret came back as a plain TurretState.
  auto loaded = std::dynamic_pointer_cast<TurretState2>((*read.stateList[0]->inventory)[0]);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->turretName, "Zeus");
  // Three entries here and five in the other tests: the length is taken from the file.
  EXPECT_EQ(loaded->priorities, (std::vector<int>{3, 1, 2}));
}

TEST_F(SaveFileTest, AMissingFileIsAnEmptyListAndStaysMissing) {
  EXPECT_TRUE(PlayerStateList::LoadFromFile(SavesPath()).stateList.empty());
  EXPECT_FALSE(Exists("saves.bin"));
  EXPECT_FALSE(Exists("saves.bin.bad"));
}

// A save list whose one save has `member` declared and filled otherwise: a well-formed stream
// that is not a save list the game can take.
NrbfValue WithMember(const std::string& member, const engine::NrbfMemberType& type, NrbfValue value) {
  NrbfObjectPtr good = Decode(Encode(SampleList("single"))).AsObject()->GetObjectList("stateList")[0];
  auto save = NrbfObject::Make("PlayerState", kSaveLibrary);
  // Keeps the original member order and swaps one member in place, so its type and value are the
  // sole difference from a good save. The name must be one of the save's members, otherwise the
  // result is an ordinary good list.
  for (size_t i = 0; i < good->MemberCount(); ++i) {
    if (good->MemberName(i) == member) {
      save->Add(member, type, value);
    } else {
      save->Add(good->MemberName(i), good->MemberType(i), good->Value(i));
    }
  }
  auto root = NrbfObject::Make("PlayerStateList", kSaveLibrary);
  root->Add("stateList", engine::NrbfList::MemberType(SaveClassType("PlayerState")),
            engine::NrbfList::Make(SaveClassType("PlayerState"), {NrbfValue(save)}));
  return root;
}

TEST_F(SaveFileTest, AnUnreadableFileIsKeptAsideAndTheGameStartsWithNoSaves) {
  auto foreignRoot = NrbfObject::Make("Highscores", kSaveLibrary);
  // The member has the expected name, but the class name and the member's type are wrong.
  foreignRoot->Add("stateList", engine::NrbfMemberType::String(), NrbfValue("x"));
  auto colour = NrbfObject::Make("SerializableColor", kSaveLibrary);
  colour->Add("colorStore", engine::NrbfArray::MakeValues(std::vector<float>{1, 1, 1, 1}));
  // The list is declared as holding turrets, yet its element is a colour, so the mismatch appears
  // only when the element itself is looked at.
  auto turrets = engine::NrbfList::Make(SaveClassType("TurretState"), {NrbfValue(colour)});

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"an empty file", ""},
      {"garbage", "not a save file at all"},
      {"a string as root", Encode(NrbfValue("PlayerStateList"))},
      {"an object of another class as root", Encode(NrbfValue(foreignRoot))},
      {"credits stored as a float",
       Encode(WithMember("credits", engine::NrbfMemberType::PrimitiveOf<float>(), NrbfValue(1.5f)))},
      {"a colour where a turret belongs",
       Encode(WithMember("listTurrets", engine::NrbfList::MemberType(SaveClassType("TurretState")), turrets))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the copy kept by the previous case; with it still there, this one would go to
    // saves.bin.bad.1 and the check below would read old bytes.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    WriteRaw(c.bytes);

    EXPECT_TRUE(PlayerStateList::LoadFromFile(SavesPath()).stateList.empty());
    // The file is moved away rather than copied, which leaves the path free for the next save.
    EXPECT_FALSE(Exists("saves.bin"));
    EXPECT_EQ(engine::AtomicFile::Read(File("saves.bin.bad")), c.bytes);
  }
}

TEST_F(SaveFileTest, SomethingUnreadableInTheWayIsKeptAsideToo) {
  // A directory stands where the file should be, so opening it as a saves file fails although the
  // path exists.
  std::filesystem::create_directories(File("saves.bin"));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(File("saves.bin/inside")) << "kept";

  EXPECT_TRUE(PlayerStateList::LoadFromFile(SavesPath()).stateList.empty());
  EXPECT_EQ(engine::AtomicFile::Read(File("saves.bin.bad/inside")), "kept");
  // Succeeds because the directory was moved aside whole, with its contents.
  EXPECT_TRUE(SaveSystem::AddPlayerSave(SingleSample(), "Fresh"));
  EXPECT_EQ(PlayerStateList::LoadFromFile(SavesPath()).stateList.size(), 1u);
}

TEST_F(SaveFileTest, EveryTruncationOfAGoodFileIsUnreadable) {
  std::string good = Encode(SampleList("full"));
  // Stops one byte short of the full length, which would be a good file.
  for (size_t length = 0; length < good.size(); ++length) {
    WriteRaw(good.substr(0, length));
    ASSERT_TRUE(PlayerStateList::LoadFromFile(SavesPath()).stateList.empty()) << "prefix of " << length << " bytes";
    // Does two jobs: remove returns false if no copy was kept, and deleting it frees the name for
    // the next prefix.
    ASSERT_TRUE(std::filesystem::remove(File("saves.bin.bad")));
  }
}

TEST_F(SaveFileTest, ANewUnreadableFileNeverReplacesOneKeptBefore) {
  WriteRaw("first");
  PlayerStateList::LoadFromFile(SavesPath());
  WriteRaw("second");
  PlayerStateList::LoadFromFile(SavesPath());
  EXPECT_EQ(engine::AtomicFile::Read(File("saves.bin.bad")), "first");
  // The plain .bad name is taken, so the second copy gets a number.
  EXPECT_EQ(engine::AtomicFile::Read(File("saves.bin.bad.1")), "second");
}

TEST_F(SaveFileTest, SavingAfterAnUnreadableFileLeavesTheKeptCopyAlone) {
  WriteRaw("damaged");
  // Loads the damaged file into the static list, which moves it aside before anything is saved.
  SaveSystem::Init();
  EXPECT_TRUE(SaveSystem::listSaves.stateList.empty());
  ASSERT_TRUE(SaveSystem::AddPlayerSave(SingleSample(), "Fresh"));

  EXPECT_EQ(engine::AtomicFile::Read(File("saves.bin.bad")), "damaged");
  ASSERT_EQ(PlayerStateList::LoadFromFile(SavesPath()).stateList.size(), 1u);
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndTheNextWriteCarriesTheChange) {
  ASSERT_TRUE(SaveSystem::AddPlayerSave(SingleSample(), "First"));
  std::optional<std::string> before = engine::AtomicFile::Read(SavesPath());

  // Fails the write at each of its steps in turn, up to the rename that would put the new file in
  // place.
  for (auto fault : {engine::EAtomicWriteFault::CreateTemp, engine::EAtomicWriteFault::WriteTemp,
                     engine::EAtomicWriteFault::SyncTemp, engine::EAtomicWriteFault::Rename}) {
    engine::AtomicFile::SetFaultForTests(fault);
    auto second = SingleSample();
    second->dateTime = "2024-01-01 00:00:00";
    // The fault's number goes into the save name, so the four attempts carry different names.
    EXPECT_FALSE(SaveSystem::AddPlayerSave(second, "Second " + std::to_string(static_cast<int>(fault))));
    EXPECT_EQ(engine::AtomicFile::Read(SavesPath()), before);
  }
  // The fault is static and stays set until cleared; the write below needs it gone.
  engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
  // One save written and four whose write failed: a failed write does not take the save back out
  // of the list in memory.
  EXPECT_EQ(SaveSystem::listSaves.stateList.size(), 5u);

  // Deleting null removes nothing but still writes the list, which brings the four pending saves
  // to disk.
  ASSERT_TRUE(SaveSystem::DeleteSave(nullptr));
  EXPECT_EQ(PlayerStateList::LoadFromFile(SavesPath()).stateList.size(), 5u);
}

}  // namespace
}  // namespace spacetd::test

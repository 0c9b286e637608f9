// CampaignStats: the lists, and "stats.bin" as an MS-NRBF graph.
#include "rounds/CampaignStats.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <unordered_map>

#include "frontend/SaveGraphWriter.h"
#include "platform/engine/Log.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {

using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfMemberType;
using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

namespace {

// Asking an empty list for index 3 appends four entries, and a negative index is served by entry
// 0. The returned reference points into an object held by shared_ptr, so it outlives later growth
// of the vector, which moves only the pointers.
LevelStats& EntryAt(std::vector<LevelStatsPtr>& list, int index) {
  size_t at = static_cast<size_t>(index < 0 ? 0 : index);
  while (list.size() <= at) list.push_back(std::make_shared<LevelStats>());
  // A null entry inside the list, which a file may bring in, is replaced here because a reference
  // cannot stand for it.
  if (!list[at]) list[at] = std::make_shared<LevelStats>();
  return *list[at];
}

// [SECTION] Writing: each record once, so a result that is both best and last stays one object.

class StatsWriter {
 public:
  // The class and member names written here are the ones StatsReader asks for, so a name changed
  // on one side must change on the other, and files already saved keep the old one.
  NrbfValue Root(const CampaignStats& stats) {
    auto object = NrbfObject::Make("CampaignStats", kSaveLibrary);
    object->Add("levelList", ListType("LevelStats"), Levels(stats.levelList));
    object->Add("surviveList", ListType("LevelStats"), Levels(stats.surviveList));
    return object;
  }

 private:
  static NrbfMemberType ListType(const char* element) { return NrbfList::MemberType(SaveClassType(element)); }

  NrbfValue Levels(const std::vector<LevelStatsPtr>& levels) {
    std::vector<NrbfValue> items;
    // A null level stays in the list as a null item: the position of an entry is its level or
    // difficulty index, so skipping one would shift every later entry.
    for (const LevelStatsPtr& level : levels) items.push_back(Level(level));
    return NrbfList::Make(SaveClassType("LevelStats"), items);
  }

  NrbfValue Level(const LevelStatsPtr& level) {
    if (!level) return {};
    auto object = NrbfObject::Make("LevelStats", kSaveLibrary);
    std::vector<NrbfValue> items;
    // Null rounds keep their place in the same way.
    for (const RoundStatsPtr& round : level->roundList) items.push_back(Round(round));
    object->Add("roundList", ListType("RoundStats"), NrbfList::Make(SaveClassType("RoundStats"), items));
    return object;
  }

  NrbfValue Round(const RoundStatsPtr& round) {
    if (!round) return {};
    auto object = NrbfObject::Make("RoundStats", kSaveLibrary);
    // The three slots go through Stat, which hands back the same object when two of them point to
    // one record.
    object->Add("best", SaveClassType("RoundStat"), Stat(round->best));
    object->Add("myBest", SaveClassType("RoundStat"), Stat(round->myBest));
    object->Add("last", SaveClassType("RoundStat"), Stat(round->last));
    return object;
  }

  // Writes a record on its first visit and returns the same object afterwards. When a round's best
  // and last share one record, the call for best builds the object and the call for last finds it
  // in written_, so the graph holds one record with two references.
  NrbfValue Stat(const RoundStatPtr& stat) {
    if (!stat) return {};
    // try_emplace looks up and reserves the slot in one step. The slot holds null until the object
    // is filled below, and nothing else is inserted in between, so the iterator stays valid.
    auto [place, isNew] = written_.try_emplace(stat.get());
    if (!isNew) return place->second;
    auto object = NrbfObject::Make("RoundStat", kSaveLibrary);
    object->Add("device_id", NrbfMemberType::String(), SaveGraphWriter::Text(stat->device_id));
    object->Add("nickName", NrbfMemberType::String(), SaveGraphWriter::Text(stat->nickName));
    object->Add("killed", stat->killed).Add("accuracy", stat->accuracy).Add("time", stat->time);
    object->Add("score", stat->score);
    place->second = object;
    return object;
  }

  // Keyed by address, so sharing follows identity: two separate records with equal values stay two
  // objects. The addresses hold because the statistics outlive the writer, which is made for a
  // single save.
  std::unordered_map<const RoundStat*, NrbfObjectPtr> written_;
};

// [SECTION] Reading: only the four classes, by name, every member with its exact type.

class StatsReader {
 public:
  // A root that is not an object, or is one of another class, throws; Load catches that and treats
  // the file as unreadable.
  CampaignStatsPtr Root(const NrbfValue& root) {
    NrbfObjectPtr object = root.AsObject();
    if (!object) throw NrbfError("the file holds " + root.Describe() + ", not round statistics");
    Expect(*object, "CampaignStats");
    auto stats = std::make_shared<CampaignStats>();
    stats->levelList = Levels(*object, "levelList");
    stats->surviveList = Levels(*object, "surviveList");
    return stats;
  }

 private:
  // Checked before any member is read, so an object of a foreign class is reported by its name and
  // not by some member it lacks.
  static void Expect(const NrbfObject& object, const char* className) {
    if (object.ClassName() != className)
      throw NrbfError(std::string("expected a ") + className + ", found an object " + object.ClassName());
  }

  // A missing list reads as an empty one: the getters fill lists in as they are asked.
  std::vector<LevelStatsPtr> Levels(const NrbfObject& owner, const char* member) {
    std::vector<LevelStatsPtr> levels;
    if (!owner.GetObject(member)) return levels;
    // Null items become null entries, which keeps the indexes of the later ones; EntryAt replaces
    // them when they are asked for.
    for (const NrbfObjectPtr& item : owner.GetObjectList(member)) levels.push_back(Level(item));
    return levels;
  }

  LevelStatsPtr Level(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "LevelStats");
    auto level = std::make_shared<LevelStats>();
    // A level without a round list is still a valid level with no rounds.
    if (!object->GetObject("roundList")) return level;
    for (const NrbfObjectPtr& item : object->GetObjectList("roundList")) level->roundList.push_back(Round(item));
    return level;
  }

  RoundStatsPtr Round(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "RoundStats");
    auto round = std::make_shared<RoundStats>();
    round->best = Stat(object->GetObject("best"));
    round->myBest = Stat(object->GetObject("myBest"));
    round->last = Stat(object->GetObject("last"));
    return round;
  }

  // The counterpart of StatsWriter's Stat: references to one file object come back as one shared
  // record, so a best that is also the last is again the same pointer after loading.
  RoundStatPtr Stat(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "RoundStat");
    auto found = read_.find(object.get());
    if (found != read_.end()) return found->second;
    auto stat = std::make_shared<RoundStat>(object->GetNullableString("device_id"), object->GetNullableString("nickName"),
                                            object->Get<int32_t>("killed"), object->Get<float>("accuracy"),
                                            object->Get<float>("time"), object->Get<int32_t>("score"));
    // Stored only once the record is complete; a member that throws while being read leaves no
    // entry behind.
    read_[object.get()] = stat;
    return stat;
  }

  // Keyed by the address of the file object, which the decoded graph keeps alive while Root runs.
  std::unordered_map<const NrbfObject*, RoundStatPtr> read_;
};

}  // namespace

LevelStats& CampaignStats::GetLevelStats(int level) { return EntryAt(levelList, level); }

LevelStats& CampaignStats::GetSurviveLevel(int difficult) { return EntryAt(surviveList, difficult); }

// Nothing at the path gives an empty history without a warning. A file that cannot be read,
// decoded or matched to the classes is moved aside first, then an empty history is returned with
// one. The result is never null.
CampaignStatsPtr CampaignStats::Load(const std::string& path) {
  std::string problem;
  std::optional<std::string> bytes = engine::AtomicFile::Read(path, &problem);
  if (!bytes) {
    std::error_code missing;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and takes the path for unreadable files.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing))) return std::make_shared<CampaignStats>();
  } else {
    engine::NrbfReader reader;
    std::optional<NrbfValue> root = reader.Read(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    // Cleared on success because the graph can still be refused below, which then sets its own
    // reason.
    problem = root ? "" : reader.Error();
    if (root) {
      // Bytes that decode well may still hold the wrong classes or member types. Such an error
      // falls through to the same handling as a damaged file.
      try {
        return StatsReader().Root(*root);
      } catch (const NrbfError& error) {
        problem = error.what();
      }
    }
  }
  // The history starts empty; the unread file is kept aside, never written over.
  std::string keptAs;
  // Moving comes before returning the empty history, since a later Save to this path would
  // otherwise replace the only copy of the old results.
  bool kept = engine::AtomicFile::MoveAside(path, ".bad", &keptAs);
  engine::Log::Warning("Round statistics " + path + " are unreadable (" + problem + "); " +
                       (kept ? "kept them aside as " + keptAs + "; starting an empty history"
                             : "could not move them aside, so new results are not saved over them this run; "
                               "starting an empty history"));
  return std::make_shared<CampaignStats>();
}

// Encoding can fail in two ways: building the graph may throw, or the writer may return nothing
// and keep its error. Both leave bytes empty, so the write is skipped and the file on disk stays
// as it was.
bool CampaignStats::Save(const std::string& path) const {
  engine::NrbfWriter writer;
  std::optional<std::vector<uint8_t>> bytes;
  std::string problem;
  try {
    bytes = writer.Write(StatsWriter().Root(*this));
    if (!bytes) problem = "cannot encode them: " + writer.Error();
  } catch (const NrbfError& error) {
    problem = std::string("cannot encode them: ") + error.what();
  }
  // The whole graph is encoded in memory before the file is touched. A failed write puts its
  // reason into problem for the log line below.
  if (bytes &&
      engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &problem))
    return true;
  // A read-only data folder was said once when it was taken.
  if (!engine::DataFolder::ReadOnly()) engine::Log::Error("Round statistics not written to " + path + ": " + problem);
  return false;
}

}  // namespace spacetd

// SaveStreamReader: the save classes of "saves.bin" on the shared record stream.
#include "frontend/SaveStreamReader.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveRecordStream.h"
#include "core/TurretState2.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfRecordStream.h"

namespace spacetd {
namespace {

using engine::ENrbfPrimitive;
using engine::NrbfMemberType;
using engine::NrbfRecordStream;
using engine::NrbfUnusual;

// The save classes, as their descriptions must read.
enum Layout : int {
  kRootClass,
  kStateClass,
  kTurretClass,
  kTurret2Class,
  kColorClass,
  kNotifierClass,
  kSpawnerClass,
  kCampaignClass,
  kScoresClass,
  kTaskClass,
  // From here on the order carries meaning: Fits and ReadObject turn List layouts into kinds by
  // their distance from kStateList. A new List needs the same position here, among the kList kinds
  // and among the kItems kinds.
  kStateList,
  kTurretList,
  kCampaignList,
  kScoresList,
  kTaskList,
  kTextList,
  kIntList,
};

// What an id is expected to be, from the first reference to it.
enum SaveKind : NrbfRecordStream::Kind {
  // Records: any number of owners share one.
  kState = NrbfRecordStream::kRootKind + 1,
  kTurret,
  kColor,
  kNotifier,
  kSpawner,
  kCampaign,
  kScores,
  kTask,
  // One owner each: Lists (in the order of their layouts), their arrays, a colour's values.
  kListState,
  kListTurret,
  kListCampaign,
  kListScores,
  kListTask,
  kListText,
  kListInt,
  // Same order as the Lists above: the array of kListTurret, one past kListState, is kItemsTurret,
  // one past kItemsState.
  kItemsState,
  kItemsTurret,
  kItemsCampaign,
  kItemsScores,
  kItemsTask,
  kItemsText,
  kItemsInt,
  // Kept outside the List range, so Fits accepts no class for it; its values come as a primitive
  // array.
  kColorStore,
};

// Built once, on first use. The descriptions come from SaveClassDescription, the ones the writer
// uses, so both sides agree on each class's members. The hand-written reads below must still be
// changed along with them.
const std::vector<NrbfRecordStream::KnownClass>& KnownClasses() {
  static const std::vector<NrbfRecordStream::KnownClass> known = [] {
    auto list = [](const NrbfMemberType& element) { return engine::NrbfList::ClassName(element); };
    std::vector<std::pair<Layout, std::string>> names{
        {kRootClass, "PlayerStateList"},
        {kStateClass, "PlayerState"},
        {kTurretClass, "TurretState"},
        {kTurret2Class, "TurretState2"},
        {kColorClass, "SerializableColor"},
        {kNotifierClass, "Notifier"},
        {kSpawnerClass, "DynSpawnerData"},
        {kCampaignClass, "CampaignState"},
        {kScoresClass, "RoundScores"},
        {kTaskClass, "TaskState"},
        {kStateList, list(SaveClassType("PlayerState"))},
        {kTurretList, list(SaveClassType("TurretState"))},
        {kCampaignList, list(SaveClassType("CampaignState"))},
        {kScoresList, list(SaveClassType("RoundScores"))},
        {kTaskList, list(SaveClassType("TaskState"))},
        {kTextList, list(NrbfMemberType::String())},
        {kIntList, list(NrbfMemberType::PrimitiveOf<int32_t>())},
    };
    std::vector<NrbfRecordStream::KnownClass> classes;
    for (const auto& [layout, name] : names) {
      // A name without a description is left out, so its layout is never offered to the stream.
      if (const engine::NrbfClassInfo* info = SaveClassDescription(name)) classes.push_back({layout, info});
    }
    return classes;
  }();
  return known;
}

// Reads the whole graph in one pass. Each Read method takes a class's plain values at once and
// registers its references with Record, List or Ref, giving the expected kind and the place to
// fill. The overrides then check what arrives against that kind and store it there. Anything that
// does not match throws NrbfUnusual, which ends the attempt.
class Stream : public SaveRecordStream {
 public:
  explicit Stream(std::span<const uint8_t> bytes) : SaveRecordStream(bytes, KnownClasses()) {}

  // Call once per stream: it moves the tags and the states out of the members.
  PlayerStateList Read() {
    Run();
    // The tags can be handed over only after Run, because a notifier is read before the List it
    // refers to has been filled.
    for (NotifierTags& tags : notifiers_) tags.notifier->SetListTags(std::move(tags.tags));
    PlayerStateList list;
    // A null list in the root gives an empty result. Null entries are dropped, so three entries
    // with a null in the middle come back as two.
    if (states_) {
      list.stateList.reserve(states_->size());
      for (PlayerStatePtr& state : *states_) {
        if (state) list.stateList.push_back(std::move(state));
      }
    }
    return list;
  }

 private:
  // The pointer owns nothing; it relies on the notifier's record still being held when Read uses
  // it.
  struct NotifierTags {
    Notifier* notifier;
    std::optional<std::vector<NullableString>> tags;
  };

  // Tells whether an object of this layout may stand where the kind is expected. A turret may be
  // of either turret class. For Lists the distances must agree: kListTurret is one past
  // kListState, so it takes only kStateList + 1, kTurretList. Array kinds and kColorStore match no
  // class.
  bool Fits(Kind kind, int layout) const override {
    switch (kind) {
      case kRootKind: return layout == kRootClass;
      case kState: return layout == kStateClass;
      case kTurret: return layout == kTurretClass || layout == kTurret2Class;
      case kColor: return layout == kColorClass;
      case kNotifier: return layout == kNotifierClass;
      case kSpawner: return layout == kSpawnerClass;
      case kCampaign: return layout == kCampaignClass;
      case kScores: return layout == kScoresClass;
      case kTask: return layout == kTaskClass;
      default: return kind >= kListState && kind <= kListInt && layout == kStateList + (kind - kListState);
    }
  }
  // Relies on the record kinds standing together from kState to kTask; a new record kind belongs
  // between them.
  bool IsShared(Kind kind) const override { return kind >= kState && kind <= kTask; }
  Kind TextItemsKind() const override { return kItemsText; }

  // Records come back as shared pointers for Assign to hand to their owners. The root and the
  // Lists return null, since they fill a destination of their own. A List goes on to its array
  // kind by distance: kTurretList gives kItemsTurret.
  std::shared_ptr<void> ReadObject(int32_t id, Kind, int layout) override {
    switch (layout) {
      case kRootClass: List(kListState, states_); return nullptr;
      case kStateClass: return ReadState();
      case kTurretClass: return ReadTurret(false);
      case kTurret2Class: return ReadTurret(true);
      case kColorClass: return ReadColor();
      case kNotifierClass: return ReadNotifier();
      case kSpawnerClass: return ReadSpawner();
      case kCampaignClass: return ReadCampaign();
      case kScoresClass: return ReadScores();
      case kTaskClass: return ReadTask();
      default: ReadList(id, static_cast<Kind>(kItemsState + (layout - kStateList))); return nullptr;
    }
  }

  // dest has lost its type, so the kind alone decides the cast. Each Record call must therefore
  // pair a kind with a field of exactly the pointer type used here, or memory is overwritten as
  // the wrong type.
  void Assign(Kind kind, void* dest, const std::shared_ptr<void>& record) override {
    switch (kind) {
      case kState: *static_cast<PlayerStatePtr*>(dest) = std::static_pointer_cast<PlayerState>(record); break;
      case kTurret: *static_cast<TurretStatePtr*>(dest) = std::static_pointer_cast<TurretState>(record); break;
      case kColor:
        *static_cast<SerializableColorPtr*>(dest) = std::static_pointer_cast<SerializableColor>(record);
        break;
      case kNotifier: *static_cast<NotifierPtr*>(dest) = std::static_pointer_cast<Notifier>(record); break;
      case kSpawner: *static_cast<DynSpawnerDataPtr*>(dest) = std::static_pointer_cast<DynSpawnerData>(record); break;
      case kCampaign: *static_cast<CampaignStatePtr*>(dest) = std::static_pointer_cast<CampaignState>(record); break;
      case kScores: *static_cast<RoundScoresPtr*>(dest) = std::static_pointer_cast<RoundScores>(record); break;
      case kTask: *static_cast<TaskStatePtr*>(dest) = std::static_pointer_cast<TaskState>(record); break;
      default: break;
    }
  }

  // The array's declared element class must be exactly the one its List holds. Single items are
  // still checked by kind, so an array of TurretState may contain TurretState2 objects.
  void ReadClassArray(Kind kind, std::string_view element, int32_t length, ListFill& fill) override {
    auto expect = [&](std::string_view name) {
      if (element != name) throw NrbfUnusual{};
    };
    switch (kind) {
      case kItemsState: expect("PlayerState"); return RecordItems<PlayerState>(length, fill, kState);
      case kItemsTurret: expect("TurretState"); return RecordItems<TurretState>(length, fill, kTurret);
      case kItemsCampaign: expect("CampaignState"); return RecordItems<CampaignState>(length, fill, kCampaign);
      case kItemsScores: expect("RoundScores"); return RecordItems<RoundScores>(length, fill, kScores);
      case kItemsTask: expect("TaskState"); return RecordItems<TaskState>(length, fill, kTask);
      default: throw NrbfUnusual{};
    }
  }

  void ReadPrimitiveArray(Kind kind, ENrbfPrimitive code, int32_t length, void* dest) override {
    // A colour is accepted only as exactly four floats, matching the fixed array that dest points
    // to.
    if (kind == kColorStore && code == ENrbfPrimitive::Single && length == 4) {
      for (float& value : *static_cast<std::array<float, 4>*>(dest)) value = Float();
    } else if (kind == kItemsInt && code == ENrbfPrimitive::Int32) {
      auto& fill = *static_cast<ListFill*>(dest);
      // The List states how many items it has and the array how many places; more items than
      // places cannot be right.
      if (fill.size > length) throw NrbfUnusual{};
      std::vector<int>& items = static_cast<std::optional<std::vector<int>>*>(fill.target)->emplace(static_cast<size_t>(fill.size));
      // A .NET List's array is often longer than its count. With size 5 and length 8, five values
      // are kept, but all eight are read, because the stream must end up past the array.
      for (int32_t i = 0; i < length; ++i) {
        int value = Int();
        if (i < fill.size) items[static_cast<size_t>(i)] = value;
      }
    } else {
      throw NrbfUnusual{};
    }
  }

  std::shared_ptr<void> ReadState();
  std::shared_ptr<void> ReadTurret(bool second);
  std::shared_ptr<void> ReadColor();
  std::shared_ptr<void> ReadNotifier();
  std::shared_ptr<void> ReadSpawner();
  std::shared_ptr<void> ReadCampaign();
  std::shared_ptr<void> ReadScores();
  std::shared_ptr<void> ReadTask();

  // A deque, because List keeps the address of an entry's tags until they arrive. Adding to the
  // end of a deque leaves earlier entries in place, while a growing vector would move them.
  std::deque<NotifierTags> notifiers_;
  std::optional<std::vector<PlayerStatePtr>> states_;
};

// Values are stored without names, so these reads must keep the stored order: the class's own
// fields, then from name onwards the inherited ones. Swapping two Int reads would raise no error,
// only exchange the values. Fields given to Record or List may still be unfilled on return, so
// nothing here may look at them.
std::shared_ptr<void> Stream::ReadState() {
  auto s = std::make_shared<PlayerState>();
  s->maxHealth = Int();
  s->maxLevel = Int();
  s->maxRound = Int();
  s->turretIndex = Int();
  Record(kNotifier, s->notifier);
  s->lvlStationHull = Int();
  s->lvlStationRegen = Int();
  List(kListTurret, s->listTurrets);
  Record(kSpawner, s->dynSpawner);
  List(kListCampaign, s->campaignStates);
  List(kListTurret, s->inventory);
  List(kListTask, s->tasks);
  s->name = Text();
  s->nickName = Text();
  s->dateTime = Text();
  s->credits = Int();
  s->crystals = Int();
  s->scores = Int();
  s->level = Int();
  s->round = Int();
  s->firstVersion = Text();
  s->currentVersion = Text();
  s->autoSave = Bool();
  s->roundFinished = Bool();
  return s;
}

std::shared_ptr<void> Stream::ReadTurret(bool second) {
  TurretStatePtr t;
  if (second) {
    auto t2 = std::make_shared<TurretState2>();
    // The priorities are TurretState2's own field, so they come before the inherited members that
    // both classes share.
    List(kListInt, t2->priorities);
    // Held as a TurretStatePtr before it becomes a pointer to void, because Assign casts it back
    // to TurretState and not to TurretState2.
    t = t2;
  } else {
    t = std::make_shared<TurretState>();
  }
  ReadTurretMembers(*t, kColor);
  return t;
}

std::shared_ptr<void> Stream::ReadColor() {
  auto color = std::make_shared<SerializableColor>();
  // A colour without its values is refused by the general reader, so null is not taken here.
  if (!Ref(kColorStore, &color->colorStore)) throw NrbfUnusual{};
  return color;
}

std::shared_ptr<void> Stream::ReadNotifier() {
  auto notifier = std::make_shared<Notifier>();
  // The tags are collected beside the notifier, since it takes them through SetListTags as one
  // finished list.
  NotifierTags& tags = notifiers_.emplace_back(NotifierTags{notifier.get(), std::nullopt});
  List(kListText, tags.tags);
  return notifier;
}

// Int and Float both take four bytes, so mixing them up would not disturb the reads that follow;
// it would only give a wrong value here.
std::shared_ptr<void> Stream::ReadSpawner() {
  auto d = std::make_shared<DynSpawnerData>();
  d->profileIndex = Int();
  d->difficult = Float();
  d->prevRealDps = Float();
  d->round = Int();
  d->spawnPoints = Float();
  d->goldMultiplier = Float();
  d->goldFactor = Float();
  d->hpInc = Float();
  d->hpMultiplier = Float();
  d->pointsBase = Float();
  d->pointsMultiplier = Float();
  return d;
}

// A Bool takes one byte and an Int four, so a misplaced read here would shift everything after it.
std::shared_ptr<void> Stream::ReadCampaign() {
  auto c = std::make_shared<CampaignState>();
  c->level = Int();
  c->transitionStarted = Bool();
  c->transitionFinished = Bool();
  List(kListScores, c->listScores);
  return c;
}

// Read into locals first: C++ does not fix the order in which call arguments are evaluated, so
// reads placed inside the call could happen in the wrong order.
std::shared_ptr<void> Stream::ReadScores() {
  int round = Int();
  int scores = Int();
  int killed = Int();
  float accuracy = Float();
  float time = Float();
  return RoundScores::Create(round, scores, killed, accuracy, time);
}

// Locals keep the stored order here too, as in ReadScores.
std::shared_ptr<void> Stream::ReadTask() {
  NullableString name = Text();
  int level = Int();
  int value = Int();
  int totalValue = Int();
  return std::make_shared<TaskState>(std::move(name), level, value, totalValue);
}

}  // namespace

// Gives the whole list or nothing: on NrbfUnusual the records read so far go away with the stream,
// and the caller can turn to the general reader. Other exceptions pass through.
std::optional<PlayerStateList> SaveStreamReader::TryRead(std::span<const uint8_t> bytes) {
  try {
    return Stream(bytes).Read();
  } catch (const NrbfUnusual&) {
    return std::nullopt;
  }
}

}  // namespace spacetd

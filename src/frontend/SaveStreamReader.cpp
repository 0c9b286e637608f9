// SaveStreamReader: one pass over the records. A reference waits in a table by id until its
// object arrives (or takes the object already read); a List waits for its array, which then
// fills the List's vector in place.
#include "frontend/SaveStreamReader.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/SaveGraphWriter.h"
#include "frontend/TurretState2.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfRecord.h"

namespace spacetd {
namespace {

using engine::ENrbfBinaryType;
using engine::ENrbfPrimitive;
using engine::ENrbfRecord;
using engine::NrbfClassInfo;
using engine::NrbfMemberType;

// Thrown for anything the general reader is to decide.
struct Unusual {};

// The save classes, as their descriptions must read.
enum class Layout : uint8_t {
  None,
  Root,
  State,
  Turret,
  Turret2,
  Color,
  Notifier,
  Spawner,
  Campaign,
  Scores,
  Task,
  ListState,
  ListTurret,
  ListCampaign,
  ListScores,
  ListTask,
  ListText,
  ListInt,
};

// What an id is expected to be (from the first reference to it), or what it was.
enum class Kind : uint8_t {
  None,
  Text,
  Root,
  // Records: any number of owners share one.
  State,
  Turret,
  Color,
  Notifier,
  Spawner,
  Campaign,
  Scores,
  Task,
  // One owner each.
  ListState,
  ListTurret,
  ListCampaign,
  ListScores,
  ListTask,
  ListText,
  ListInt,
  ItemsState,
  ItemsTurret,
  ItemsCampaign,
  ItemsScores,
  ItemsTask,
  ItemsText,
  ItemsInt,
  ColorStore,
};

bool IsShared(Kind kind) { return kind >= Kind::State && kind <= Kind::Task; }

bool Fits(Kind kind, Layout layout) {
  switch (kind) {
    case Kind::Root: return layout == Layout::Root;
    case Kind::State: return layout == Layout::State;
    case Kind::Turret: return layout == Layout::Turret || layout == Layout::Turret2;
    case Kind::Color: return layout == Layout::Color;
    case Kind::Notifier: return layout == Layout::Notifier;
    case Kind::Spawner: return layout == Layout::Spawner;
    case Kind::Campaign: return layout == Layout::Campaign;
    case Kind::Scores: return layout == Layout::Scores;
    case Kind::Task: return layout == Layout::Task;
    case Kind::ListState: return layout == Layout::ListState;
    case Kind::ListTurret: return layout == Layout::ListTurret;
    case Kind::ListCampaign: return layout == Layout::ListCampaign;
    case Kind::ListScores: return layout == Layout::ListScores;
    case Kind::ListTask: return layout == Layout::ListTask;
    case Kind::ListText: return layout == Layout::ListText;
    case Kind::ListInt: return layout == Layout::ListInt;
    default: return false;
  }
}

// The array kind each List kind fills, and the class its elements are declared as.
Kind ItemsOf(Layout list) {
  switch (list) {
    case Layout::ListState: return Kind::ItemsState;
    case Layout::ListTurret: return Kind::ItemsTurret;
    case Layout::ListCampaign: return Kind::ItemsCampaign;
    case Layout::ListScores: return Kind::ItemsScores;
    case Layout::ListTask: return Kind::ItemsTask;
    case Layout::ListText: return Kind::ItemsText;
    default: return Kind::ItemsInt;
  }
}

std::string_view ElementClass(Kind items) {
  switch (items) {
    case Kind::ItemsState: return "PlayerState";
    case Kind::ItemsTurret: return "TurretState";
    case Kind::ItemsCampaign: return "CampaignState";
    case Kind::ItemsScores: return "RoundScores";
    case Kind::ItemsTask: return "TaskState";
    default: return {};
  }
}

struct KnownClass {
  Layout layout;
  const NrbfClassInfo* info;
};

const std::vector<KnownClass>& KnownClasses() {
  static const std::vector<KnownClass> known = [] {
    auto list = [](const NrbfMemberType& element) { return engine::NrbfList::ClassName(element); };
    std::vector<std::pair<Layout, std::string>> names{
        {Layout::Root, "PlayerStateList"},
        {Layout::State, "PlayerState"},
        {Layout::Turret, "TurretState"},
        {Layout::Turret2, "TurretState2"},
        {Layout::Color, "SerializableColor"},
        {Layout::Notifier, "Notifier"},
        {Layout::Spawner, "DynSpawnerData"},
        {Layout::Campaign, "CampaignState"},
        {Layout::Scores, "RoundScores"},
        {Layout::Task, "TaskState"},
        {Layout::ListState, list(SaveClassType("PlayerState"))},
        {Layout::ListTurret, list(SaveClassType("TurretState"))},
        {Layout::ListCampaign, list(SaveClassType("CampaignState"))},
        {Layout::ListScores, list(SaveClassType("RoundScores"))},
        {Layout::ListTask, list(SaveClassType("TaskState"))},
        {Layout::ListText, list(NrbfMemberType::String())},
        {Layout::ListInt, list(NrbfMemberType::PrimitiveOf<int32_t>())},
    };
    std::vector<KnownClass> classes;
    for (const auto& [layout, name] : names) {
      if (const NrbfClassInfo* info = SaveClassDescription(name)) classes.push_back(KnownClass{layout, info});
    }
    return classes;
  }();
  return known;
}

class Stream {
 public:
  explicit Stream(std::span<const uint8_t> bytes)
      : bytes_(bytes), in_(bytes), maxId_(static_cast<int64_t>(bytes.size() / 6 + 16)) {}

  PlayerStateList Run();

 private:
  struct Entry {
    Kind kind = Kind::None;
    bool done = false;
    Layout layout = Layout::None;  // of a class record, for the ClassWithId records that reuse it
    int32_t firstWaiter = -1;
    std::string_view text;
    std::shared_ptr<void> record;
  };
  struct Waiter {
    void* dest;
    int32_t next;
  };
  // A List read, waiting for its array: where the items go, and how many of the array's are items.
  struct ListFill {
    void* target = nullptr;
    int32_t size = 0;
  };
  struct NotifierTags {
    Notifier* notifier;
    std::optional<std::vector<NullableString>> tags;
  };

  void Check() {
    if (!in_.Ok()) throw Unusual{};
  }
  Entry& At(int32_t id) {
    if (id <= 0 || id > maxId_) throw Unusual{};
    size_t index = static_cast<size_t>(id);
    if (index >= entries_.size()) entries_.resize(std::max(index + 1, entries_.size() * 2));
    return entries_[index];
  }

  void Want(int32_t id, Kind kind, void* dest);
  static void Assign(Kind kind, void* dest, const std::shared_ptr<void>& record);
  void Finish(int32_t id, Kind kind, std::shared_ptr<void> record);
  std::string_view ReadText();
  void DefineText(int32_t id, std::string_view text);
  void Library();
  uint8_t SlotCode();

  Layout Describe(ENrbfRecord record);
  void Object(int32_t id, Layout layout);
  void BinaryArray();
  void PrimitiveArray();
  void TextArray();
  void Slots(int64_t count);
  ListFill& FillOf(int32_t id, Kind kind, int32_t length);
  template <class T>
  void RecordItems(int32_t length, ListFill& fill, Kind kind);

  // [SECTION] Members
  int Int() { return in_.ReadI32(); }
  float Float() { return in_.ReadF32(); }
  bool Bool() { return in_.ReadBool(); }
  NullableString Text();
  void Ref(Kind kind, void* dest);
  template <class T>
  void Record(Kind kind, std::shared_ptr<T>& field) {
    field = nullptr;
    Ref(kind, &field);
  }
  template <class T>
  void List(Kind kind, std::optional<T>& field) {
    field.reset();
    Ref(kind, &field);
  }

  std::shared_ptr<void> ReadState();
  std::shared_ptr<void> ReadTurret(bool second);
  std::shared_ptr<void> ReadColor();
  std::shared_ptr<void> ReadNotifier();
  std::shared_ptr<void> ReadSpawner();
  std::shared_ptr<void> ReadCampaign();
  std::shared_ptr<void> ReadScores();
  std::shared_ptr<void> ReadTask();
  void ReadList(int32_t id, Layout layout);

  std::span<const uint8_t> bytes_;
  engine::ByteReader in_;
  // Each defining record takes at least six bytes, so the ids of a sound file stay below this.
  int64_t maxId_;
  std::vector<Entry> entries_;
  std::vector<Waiter> waiters_;
  std::deque<ListFill> fills_;
  std::deque<NotifierTags> notifiers_;
  std::unordered_map<int32_t, std::string> libraries_;
  std::optional<std::vector<PlayerStatePtr>> states_;
  size_t open_ = 0;   // ids referred to and not read yet
  size_t slots_ = 0;  // elements of non-primitive arrays, as the general reader counts them
  bool rootRead_ = false;
};

PlayerStateList Stream::Run() {
  entries_.resize(std::min<size_t>(1024, static_cast<size_t>(maxId_) + 1));
  if (in_.ReadU8() != static_cast<uint8_t>(ENrbfRecord::SerializedStreamHeader)) throw Unusual{};
  int32_t rootId = in_.ReadI32();
  in_.ReadI32();
  int32_t major = in_.ReadI32();
  int32_t minor = in_.ReadI32();
  Check();
  if (major != 1 || minor != 0) throw Unusual{};
  Want(rootId, Kind::Root, nullptr);
  for (bool ended = false; !ended;) {
    uint8_t code = in_.ReadU8();
    Check();
    switch (static_cast<ENrbfRecord>(code)) {
      case ENrbfRecord::MessageEnd: ended = true; break;
      case ENrbfRecord::BinaryLibrary: Library(); break;
      case ENrbfRecord::SystemClassWithMembersAndTypes:
      case ENrbfRecord::ClassWithMembersAndTypes: {
        int32_t id = in_.ReadI32();
        Layout layout = Describe(static_cast<ENrbfRecord>(code));
        Object(id, layout);
        break;
      }
      case ENrbfRecord::ClassWithId: {
        int32_t id = in_.ReadI32();
        int32_t described = in_.ReadI32();
        Check();
        Layout layout = At(described).layout;
        if (layout == Layout::None) throw Unusual{};
        Object(id, layout);
        break;
      }
      case ENrbfRecord::BinaryObjectString: {
        int32_t id = in_.ReadI32();
        DefineText(id, ReadText());
        break;
      }
      case ENrbfRecord::BinaryArray: BinaryArray(); break;
      case ENrbfRecord::ArraySinglePrimitive: PrimitiveArray(); break;
      case ENrbfRecord::ArraySingleString: TextArray(); break;
      default: throw Unusual{};
    }
  }
  if (in_.Remaining() > 0 || open_ > 0 || !rootRead_) throw Unusual{};
  for (NotifierTags& tags : notifiers_) tags.notifier->SetListTags(std::move(tags.tags));
  PlayerStateList list;
  if (states_) {
    list.stateList.reserve(states_->size());
    for (PlayerStatePtr& state : *states_) {
      if (state) list.stateList.push_back(std::move(state));
    }
  }
  return list;
}

void Stream::Want(int32_t id, Kind kind, void* dest) {
  Entry& entry = At(id);
  if (entry.done) {
    if (entry.kind != kind || !IsShared(kind)) throw Unusual{};
    Assign(kind, dest, entry.record);
    return;
  }
  if (entry.kind == Kind::None) {
    entry.kind = kind;
    open_++;
  } else if (entry.kind != kind || !IsShared(kind)) {
    throw Unusual{};
  }
  waiters_.push_back(Waiter{dest, entry.firstWaiter});
  entry.firstWaiter = static_cast<int32_t>(waiters_.size() - 1);
}

void Stream::Assign(Kind kind, void* dest, const std::shared_ptr<void>& record) {
  switch (kind) {
    case Kind::State: *static_cast<PlayerStatePtr*>(dest) = std::static_pointer_cast<PlayerState>(record); break;
    case Kind::Turret: *static_cast<TurretStatePtr*>(dest) = std::static_pointer_cast<TurretState>(record); break;
    case Kind::Color:
      *static_cast<SerializableColorPtr*>(dest) = std::static_pointer_cast<SerializableColor>(record);
      break;
    case Kind::Notifier: *static_cast<NotifierPtr*>(dest) = std::static_pointer_cast<Notifier>(record); break;
    case Kind::Spawner: *static_cast<DynSpawnerDataPtr*>(dest) = std::static_pointer_cast<DynSpawnerData>(record); break;
    case Kind::Campaign: *static_cast<CampaignStatePtr*>(dest) = std::static_pointer_cast<CampaignState>(record); break;
    case Kind::Scores: *static_cast<RoundScoresPtr*>(dest) = std::static_pointer_cast<RoundScores>(record); break;
    case Kind::Task: *static_cast<TaskStatePtr*>(dest) = std::static_pointer_cast<TaskState>(record); break;
    default: break;  // Lists and arrays fill their owners as they are read
  }
}

void Stream::Finish(int32_t id, Kind kind, std::shared_ptr<void> record) {
  Entry& entry = At(id);
  for (int32_t w = entry.firstWaiter; w >= 0; w = waiters_[static_cast<size_t>(w)].next) {
    Assign(kind, waiters_[static_cast<size_t>(w)].dest, record);
  }
  entry.done = true;
  entry.record = std::move(record);
  open_--;
}

std::string_view Stream::ReadText() {
  uint32_t length = in_.Read7BitEncoded();
  std::span<const uint8_t> text = in_.ReadBytes(length);
  Check();
  return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

void Stream::DefineText(int32_t id, std::string_view text) {
  Check();
  Entry& entry = At(id);
  if (entry.kind != Kind::None || entry.done) throw Unusual{};
  entry.kind = Kind::Text;
  entry.done = true;
  entry.text = text;
}

void Stream::Library() {
  int32_t id = in_.ReadI32();
  std::string_view name = ReadText();
  if (!libraries_.emplace(id, std::string(name)).second) throw Unusual{};
}

// The record code of a member or element that is not a primitive, past any library records.
uint8_t Stream::SlotCode() {
  uint8_t code = in_.ReadU8();
  while (code == static_cast<uint8_t>(ENrbfRecord::BinaryLibrary)) {
    Library();
    code = in_.ReadU8();
  }
  Check();
  return code;
}

// A class description, which must be the writer's for its class.
Layout Stream::Describe(ENrbfRecord record) {
  NrbfClassInfo info;
  info.className = std::string(ReadText());
  int32_t count = in_.ReadI32();
  Check();
  if (count < 0 || count > 64) throw Unusual{};
  info.memberNames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) info.memberNames.emplace_back(ReadText());
  info.memberTypes.resize(static_cast<size_t>(count));
  for (NrbfMemberType& type : info.memberTypes) {
    uint8_t binaryType = in_.ReadU8();
    if (binaryType > static_cast<uint8_t>(ENrbfBinaryType::PrimitiveArray)) throw Unusual{};
    type.binaryType = static_cast<ENrbfBinaryType>(binaryType);
  }
  auto libraryName = [&](int32_t id) -> const std::string& {
    auto library = libraries_.find(id);
    if (library == libraries_.end() || library->second.empty()) throw Unusual{};
    return library->second;
  };
  for (NrbfMemberType& type : info.memberTypes) {
    switch (type.binaryType) {
      case ENrbfBinaryType::Primitive:
      case ENrbfBinaryType::PrimitiveArray: type.primitive = static_cast<ENrbfPrimitive>(in_.ReadU8()); break;
      case ENrbfBinaryType::SystemClass: type.className = std::string(ReadText()); break;
      case ENrbfBinaryType::Class:
        type.className = std::string(ReadText());
        type.libraryName = libraryName(in_.ReadI32());
        break;
      default: break;
    }
  }
  if (record == ENrbfRecord::ClassWithMembersAndTypes) libraryName(in_.ReadI32());
  Check();
  for (const KnownClass& known : KnownClasses()) {
    if (known.info->className != info.className) continue;
    if (known.info->memberNames != info.memberNames || known.info->memberTypes != info.memberTypes) throw Unusual{};
    return known.layout;
  }
  throw Unusual{};
}

void Stream::Object(int32_t id, Layout layout) {
  Entry& entry = At(id);
  Kind kind = entry.kind;
  if (entry.done || !Fits(kind, layout)) throw Unusual{};
  entry.layout = layout;
  std::shared_ptr<void> record;
  switch (layout) {
    case Layout::Root:
      List(Kind::ListState, states_);
      rootRead_ = true;
      break;
    case Layout::State: record = ReadState(); break;
    case Layout::Turret: record = ReadTurret(false); break;
    case Layout::Turret2: record = ReadTurret(true); break;
    case Layout::Color: record = ReadColor(); break;
    case Layout::Notifier: record = ReadNotifier(); break;
    case Layout::Spawner: record = ReadSpawner(); break;
    case Layout::Campaign: record = ReadCampaign(); break;
    case Layout::Scores: record = ReadScores(); break;
    case Layout::Task: record = ReadTask(); break;
    default: ReadList(id, layout); break;
  }
  Check();
  Finish(id, kind, std::move(record));
}

// A List<T>: its array comes later and fills the vector that waited for the List.
void Stream::ReadList(int32_t id, Layout layout) {
  const Entry& entry = At(id);
  ListFill& fill = fills_.emplace_back();
  fill.target = waiters_[static_cast<size_t>(entry.firstWaiter)].dest;
  if (SlotCode() != static_cast<uint8_t>(ENrbfRecord::MemberReference)) throw Unusual{};
  int32_t items = in_.ReadI32();
  Check();
  Want(items, ItemsOf(layout), &fill);
  fill.size = Int();
  Int();  // _version
  if (fill.size < 0) throw Unusual{};
}

void Stream::Slots(int64_t count) {
  slots_ += static_cast<size_t>(count);
  if (slots_ > engine::NrbfReader::Limits{}.maxArrayElements) throw Unusual{};
}

// The List that waits for the array `id` of `kind`, whose items must fit the array.
Stream::ListFill& Stream::FillOf(int32_t id, Kind kind, int32_t length) {
  Entry& entry = At(id);
  if (entry.done || entry.kind != kind || length < 0) throw Unusual{};
  auto& fill = *static_cast<ListFill*>(waiters_[static_cast<size_t>(entry.firstWaiter)].dest);
  if (fill.size > length || static_cast<size_t>(fill.size) > in_.Remaining()) throw Unusual{};
  return fill;
}

void Stream::BinaryArray() {
  int32_t id = in_.ReadI32();
  uint8_t shape = in_.ReadU8();
  int32_t rank = in_.ReadI32();
  int32_t length = in_.ReadI32();
  uint8_t binaryType = in_.ReadU8();
  Check();
  if (shape != static_cast<uint8_t>(engine::ENrbfArrayShape::Single) || rank != 1 ||
      binaryType != static_cast<uint8_t>(ENrbfBinaryType::Class)) {
    throw Unusual{};
  }
  std::string_view element = ReadText();
  auto library = libraries_.find(in_.ReadI32());
  Check();
  if (library == libraries_.end() || library->second != kSaveLibrary) throw Unusual{};
  Kind kind = At(id).kind;
  if (element.empty() || element != ElementClass(kind)) throw Unusual{};
  ListFill& fill = FillOf(id, kind, length);
  Slots(length);
  switch (kind) {
    case Kind::ItemsState: RecordItems<PlayerState>(length, fill, Kind::State); break;
    case Kind::ItemsTurret: RecordItems<TurretState>(length, fill, Kind::Turret); break;
    case Kind::ItemsCampaign: RecordItems<CampaignState>(length, fill, Kind::Campaign); break;
    case Kind::ItemsScores: RecordItems<RoundScores>(length, fill, Kind::Scores); break;
    case Kind::ItemsTask: RecordItems<TaskState>(length, fill, Kind::Task); break;
    default: throw Unusual{};
  }
  Finish(id, kind, nullptr);
}

// The elements of an array of records: references and runs of nulls; past the List's size only nulls.
template <class T>
void Stream::RecordItems(int32_t length, ListFill& fill, Kind kind) {
  auto& target = *static_cast<std::optional<std::vector<std::shared_ptr<T>>>*>(fill.target);
  std::vector<std::shared_ptr<T>>& items = target.emplace(static_cast<size_t>(fill.size));
  for (int32_t i = 0; i < length;) {
    uint8_t code = SlotCode();
    switch (static_cast<ENrbfRecord>(code)) {
      case ENrbfRecord::ObjectNull: i++; break;
      case ENrbfRecord::ObjectNullMultiple256:
      case ENrbfRecord::ObjectNullMultiple: {
        int64_t run = code == static_cast<uint8_t>(ENrbfRecord::ObjectNullMultiple) ? in_.ReadI32() : in_.ReadU8();
        Check();
        if (run < 1 || run > length - i) throw Unusual{};
        i += static_cast<int32_t>(run);
        break;
      }
      case ENrbfRecord::MemberReference: {
        int32_t id = in_.ReadI32();
        Check();
        if (i >= fill.size) throw Unusual{};
        Want(id, kind, &items[static_cast<size_t>(i)]);
        i++;
        break;
      }
      default: throw Unusual{};
    }
  }
}

void Stream::PrimitiveArray() {
  int32_t id = in_.ReadI32();
  int32_t length = in_.ReadI32();
  uint8_t code = in_.ReadU8();
  Check();
  Entry& entry = At(id);
  Kind kind = entry.kind;
  if (length < 0 || static_cast<uint64_t>(length) * 4 > in_.Remaining()) throw Unusual{};
  if (kind == Kind::ColorStore && code == static_cast<uint8_t>(ENrbfPrimitive::Single) && length == 4 &&
      !entry.done) {
    auto& store = *static_cast<std::array<float, 4>*>(waiters_[static_cast<size_t>(entry.firstWaiter)].dest);
    for (float& value : store) value = Float();
  } else if (kind == Kind::ItemsInt && code == static_cast<uint8_t>(ENrbfPrimitive::Int32)) {
    ListFill& fill = FillOf(id, kind, length);
    auto& target = *static_cast<std::optional<std::vector<int>>*>(fill.target);
    std::vector<int>& items = target.emplace(static_cast<size_t>(fill.size));
    for (int32_t i = 0; i < length; ++i) {
      int value = Int();
      if (i < fill.size) items[static_cast<size_t>(i)] = value;
    }
  } else {
    throw Unusual{};
  }
  Check();
  Finish(id, kind, nullptr);
}

void Stream::TextArray() {
  int32_t id = in_.ReadI32();
  int32_t length = in_.ReadI32();
  Check();
  ListFill& fill = FillOf(id, Kind::ItemsText, length);
  Slots(length);
  auto& target = *static_cast<std::optional<std::vector<NullableString>>*>(fill.target);
  std::vector<NullableString>& items = target.emplace(static_cast<size_t>(fill.size));
  for (int32_t i = 0; i < length;) {
    uint8_t code = SlotCode();
    switch (static_cast<ENrbfRecord>(code)) {
      case ENrbfRecord::ObjectNull: i++; break;
      case ENrbfRecord::ObjectNullMultiple256:
      case ENrbfRecord::ObjectNullMultiple: {
        int64_t run = code == static_cast<uint8_t>(ENrbfRecord::ObjectNullMultiple) ? in_.ReadI32() : in_.ReadU8();
        Check();
        if (run < 1 || run > length - i) throw Unusual{};
        i += static_cast<int32_t>(run);
        break;
      }
      case ENrbfRecord::BinaryObjectString: {
        int32_t text = in_.ReadI32();
        std::string_view value = ReadText();
        DefineText(text, value);
        if (i < fill.size) items[static_cast<size_t>(i)] = std::string(value);
        i++;
        break;
      }
      case ENrbfRecord::MemberReference: {
        const Entry& text = At(in_.ReadI32());
        Check();
        if (text.kind != Kind::Text || i >= fill.size) throw Unusual{};
        items[static_cast<size_t>(i)] = std::string(text.text);
        i++;
        break;
      }
      default: throw Unusual{};
    }
  }
  Finish(id, Kind::ItemsText, nullptr);
}

// [SECTION] Members

NullableString Stream::Text() {
  uint8_t code = SlotCode();
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::ObjectNull: return std::nullopt;
    case ENrbfRecord::BinaryObjectString: {
      int32_t id = in_.ReadI32();
      std::string_view text = ReadText();
      DefineText(id, text);
      return std::string(text);
    }
    case ENrbfRecord::MemberReference: {
      const Entry& text = At(in_.ReadI32());
      Check();
      if (text.kind != Kind::Text) throw Unusual{};
      return std::string(text.text);
    }
    default: throw Unusual{};
  }
}

void Stream::Ref(Kind kind, void* dest) {
  uint8_t code = SlotCode();
  if (code == static_cast<uint8_t>(ENrbfRecord::ObjectNull)) return;
  if (code != static_cast<uint8_t>(ENrbfRecord::MemberReference)) throw Unusual{};
  int32_t id = in_.ReadI32();
  Check();
  Want(id, kind, dest);
}

std::shared_ptr<void> Stream::ReadState() {
  auto s = std::make_shared<PlayerState>();
  s->maxHealth = Int();
  s->maxLevel = Int();
  s->maxRound = Int();
  s->turretIndex = Int();
  Record(Kind::Notifier, s->notifier);
  s->lvlStationHull = Int();
  s->lvlStationRegen = Int();
  List(Kind::ListTurret, s->listTurrets);
  Record(Kind::Spawner, s->dynSpawner);
  List(Kind::ListCampaign, s->campaignStates);
  List(Kind::ListTurret, s->inventory);
  List(Kind::ListTask, s->tasks);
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
    List(Kind::ListInt, t2->priorities);
    t = t2;
  } else {
    t = std::make_shared<TurretState>();
  }
  t->isEnabled = Bool();
  t->turretName = Text();
  t->lvlAccuracy = Int();
  t->lvlDamage = Int();
  t->lvlDPS = Int();
  t->lvlAmmoSpeed = Int();
  t->lvlAmmoTurningSpeed = Int();
  t->lvlRotateSpeed = Int();
  t->lvlFireRate = Int();
  t->lvlHeatCapacity = Int();
  t->lvlHeatPerShot = Int();
  t->lvlHeatPerSecond = Int();
  t->skinName = Text();
  t->useColor = Bool();
  Record(Kind::Color, t->skinColor);
  Record(Kind::Color, t->emissionColor);
  t->slotId = Int();
  return t;
}

std::shared_ptr<void> Stream::ReadColor() {
  auto color = std::make_shared<SerializableColor>();
  if (SlotCode() != static_cast<uint8_t>(ENrbfRecord::MemberReference)) throw Unusual{};
  int32_t store = in_.ReadI32();
  Check();
  Want(store, Kind::ColorStore, &color->colorStore);
  return color;
}

std::shared_ptr<void> Stream::ReadNotifier() {
  auto notifier = std::make_shared<Notifier>();
  NotifierTags& tags = notifiers_.emplace_back(NotifierTags{notifier.get(), std::nullopt});
  List(Kind::ListText, tags.tags);
  return notifier;
}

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

std::shared_ptr<void> Stream::ReadCampaign() {
  auto c = std::make_shared<CampaignState>();
  c->level = Int();
  c->transitionStarted = Bool();
  c->transitionFinished = Bool();
  List(Kind::ListScores, c->listScores);
  return c;
}

std::shared_ptr<void> Stream::ReadScores() {
  int round = Int();
  int scores = Int();
  int killed = Int();
  float accuracy = Float();
  float time = Float();
  return RoundScores::Create(round, scores, killed, accuracy, time);
}

std::shared_ptr<void> Stream::ReadTask() {
  NullableString name = Text();
  int level = Int();
  int value = Int();
  int totalValue = Int();
  return std::make_shared<TaskState>(std::move(name), level, value, totalValue);
}

}  // namespace

std::optional<PlayerStateList> SaveStreamReader::TryRead(std::span<const uint8_t> bytes) {
  try {
    return Stream(bytes).Run();
  } catch (const Unusual&) {
    return std::nullopt;
  }
}

}  // namespace spacetd

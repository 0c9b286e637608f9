// SaveGraphWriter: records to classes, members in .NET's order.
#include "frontend/SaveGraphWriter.h"

#include <array>
#include <cstdint>

#include "core/TurretState2.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfObject.h"

namespace spacetd {

using engine::ENrbfPrimitive;
using engine::NrbfClassInfo;
using engine::NrbfList;
using engine::NrbfMemberType;
using engine::NrbfValue;

// Flattens a save list into a stream of NRBF objects, breadth first. Writing an object puts out
// its class description and then its member values; a nested object leaves only a reference there
// and joins the pending_ queue, which Run works through until it is empty. Shared gives a record
// one id however often it is met, while Later gives a new id on each call. Descriptions and Write
// methods are tied by order alone, so the members of a class must be listed and written in the
// same sequence.
engine::NrbfMemberType SaveClassType(const char* className) { return NrbfMemberType::Class(className, kSaveLibrary); }

namespace {

NrbfMemberType ListType(const NrbfMemberType& element) { return NrbfList::MemberType(element); }
NrbfMemberType IntType() { return NrbfMemberType::PrimitiveOf<int32_t>(); }
NrbfMemberType FloatType() { return NrbfMemberType::PrimitiveOf<float>(); }
NrbfMemberType BoolType() { return NrbfMemberType::PrimitiveOf<bool>(); }

// [SECTION] The classes, described once: the writer knows each by its address.

struct Member {
  const char* name;
  NrbfMemberType type;
};

// Names and types go into two parallel lists, so entry i of one belongs to entry i of the other.
NrbfClassInfo SaveClass(const char* className, const std::vector<Member>& members) {
  NrbfClassInfo info;
  info.className = className;
  info.libraryName = kSaveLibrary;
  for (const Member& member : members) {
    info.memberNames.emplace_back(member.name);
    info.memberTypes.push_back(member.type);
  }
  return info;
}

// Puts the class's own members before the inherited ones. PlayerState has 12 of its own and 12
// from the base, so "name" lands at index 12. The first list is taken by value and extended, which
// leaves the shared inherited list unchanged.
std::vector<Member> Joined(std::vector<Member> own, const std::vector<Member>& inherited) {
  own.insert(own.end(), inherited.begin(), inherited.end());
  return own;
}

// The twelve members of PlayerStateBase, in the order BaseMembers writes them.
const std::vector<Member>& BaseMembers() {
  // Built on the first call and kept for the rest of the run, so the classes that join this list
  // can copy it whenever they are described.
  static const std::vector<Member> members{{"name", NrbfMemberType::String()},
                                           {"nickName", NrbfMemberType::String()},
                                           {"dateTime", NrbfMemberType::String()},
                                           {"credits", IntType()},
                                           {"crystals", IntType()},
                                           {"scores", IntType()},
                                           {"level", IntType()},
                                           {"round", IntType()},
                                           {"firstVersion", NrbfMemberType::String()},
                                           {"currentVersion", NrbfMemberType::String()},
                                           {"autoSave", BoolType()},
                                           {"roundFinished", BoolType()}};
  return members;
}

// The Lists the save classes hold, one kind per element type.
template <class T>
const NrbfList& ListOf();
// The element type of the C++ vector selects the list description. The general template has no
// body, so a list of a new element type does not build until it gets a specialization here.
template <>
const NrbfList& ListOf<PlayerStatePtr>() {
  static const NrbfList list(SaveClassType("PlayerState"));
  return list;
}
// The declared element type is the base class. A TurretState2 can still be an item, since each
// object carries its own class description.
template <>
const NrbfList& ListOf<TurretStatePtr>() {
  static const NrbfList list(SaveClassType("TurretState"));
  return list;
}
template <>
const NrbfList& ListOf<CampaignStatePtr>() {
  static const NrbfList list(SaveClassType("CampaignState"));
  return list;
}
template <>
const NrbfList& ListOf<RoundScoresPtr>() {
  static const NrbfList list(SaveClassType("RoundScores"));
  return list;
}
template <>
const NrbfList& ListOf<TaskStatePtr>() {
  static const NrbfList list(SaveClassType("TaskState"));
  return list;
}
// Strings have a member type of their own in the format, so no save class is named for the
// elements.
template <>
const NrbfList& ListOf<NullableString>() {
  static const NrbfList list(NrbfMemberType::String());
  return list;
}
template <>
const NrbfList& ListOf<int>() {
  static const NrbfList list(IntType());
  return list;
}

// A function-local static keeps the description at one address for the whole run, which the stream
// relies on to recognize a class it has already described.
const NrbfClassInfo& PlayerStateListClass() {
  static const NrbfClassInfo info =
      SaveClass("PlayerStateList", {{"stateList", ListType(SaveClassType("PlayerState"))}});
  return info;
}

// This order has to match WriteState: the values are stored without names, so a reader assigns
// them by position.
const NrbfClassInfo& PlayerStateClass() {
  static const NrbfClassInfo info = SaveClass(
      "PlayerState", Joined({{"maxHealth", IntType()},
                             {"maxLevel", IntType()},
                             {"maxRound", IntType()},
                             {"turretIndex", IntType()},
                             {"notifier", SaveClassType("Notifier")},
                             {"lvlStationHull", IntType()},
                             {"lvlStationRegen", IntType()},
                             {"listTurrets", ListType(SaveClassType("TurretState"))},
                             {"dynSpawner", SaveClassType("DynSpawnerData")},
                             {"campaignStates", ListType(SaveClassType("CampaignState"))},
                             {"inventory", ListType(SaveClassType("TurretState"))},
                             {"tasks", ListType(SaveClassType("TaskState"))}},
                            BaseMembers()));
  return info;
}

// Used by both turret classes, and matched by the part of WriteTurret that follows its branch.
const std::vector<Member>& TurretMembers() {
  static const std::vector<Member> members{{"isEnabled", BoolType()},
                                           {"turretName", NrbfMemberType::String()},
                                           {"lvlAccuracy", IntType()},
                                           {"lvlDamage", IntType()},
                                           {"lvlDPS", IntType()},
                                           {"lvlAmmoSpeed", IntType()},
                                           {"lvlAmmoTurningSpeed", IntType()},
                                           {"lvlRotateSpeed", IntType()},
                                           {"lvlFireRate", IntType()},
                                           {"lvlHeatCapacity", IntType()},
                                           {"lvlHeatPerShot", IntType()},
                                           {"lvlHeatPerSecond", IntType()},
                                           {"skinName", NrbfMemberType::String()},
                                           {"useColor", BoolType()},
                                           {"skinColor", SaveClassType("SerializableColor")},
                                           {"emissionColor", SaveClassType("SerializableColor")},
                                           {"slotId", IntType()}};
  return members;
}

const NrbfClassInfo& TurretStateClass() {
  static const NrbfClassInfo info = SaveClass("TurretState", TurretMembers());
  return info;
}

// The second campaign's turret lists its own field first, then the inherited turret fields.
const NrbfClassInfo& TurretState2Class() {
  // priorities comes before the 17 turret members, so isEnabled is at index 1 here and at index 0
  // in TurretState.
  static const NrbfClassInfo info =
      SaveClass("TurretState2", Joined({{"priorities", ListType(IntType())}}, TurretMembers()));
  return info;
}

// The array is declared as primitive floats, so its values are stored directly in it and not as
// objects.
const NrbfClassInfo& ColorClass() {
  static const NrbfClassInfo info =
      SaveClass("SerializableColor", {{"colorStore", NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Single)}});
  return info;
}

const NrbfClassInfo& NotifierClass() {
  static const NrbfClassInfo info = SaveClass("Notifier", {{"listTags", ListType(NrbfMemberType::String())}});
  return info;
}

// Note that round is an integer between floats. Int32 and Single both take four bytes, so swapping
// two entries on one side only would still give a readable file, but with wrong numbers.
const NrbfClassInfo& SpawnerDataClass() {
  static const NrbfClassInfo info = SaveClass("DynSpawnerData", {{"profileIndex", IntType()},
                                                                 {"difficult", FloatType()},
                                                                 {"prevRealDps", FloatType()},
                                                                 {"round", IntType()},
                                                                 {"spawnPoints", FloatType()},
                                                                 {"goldMultiplier", FloatType()},
                                                                 {"goldFactor", FloatType()},
                                                                 {"hpInc", FloatType()},
                                                                 {"hpMultiplier", FloatType()},
                                                                 {"pointsBase", FloatType()},
                                                                 {"pointsMultiplier", FloatType()}});
  return info;
}

// Only the list of scores is an object here; the other three values are stored inside the record.
const NrbfClassInfo& CampaignClass() {
  static const NrbfClassInfo info =
      SaveClass("CampaignState", {{"level", IntType()},
                                  {"transitionStarted", BoolType()},
                                  {"transitionFinished", BoolType()},
                                  {"listScores", ListType(SaveClassType("RoundScores"))}});
  return info;
}

const NrbfClassInfo& ScoresClass() {
  static const NrbfClassInfo info = SaveClass("RoundScores", {{"round", IntType()},
                                                              {"scores", IntType()},
                                                              {"killed", IntType()},
                                                              {"accuracy", FloatType()},
                                                              {"time", FloatType()}});
  return info;
}

const NrbfClassInfo& TaskClass() {
  static const NrbfClassInfo info = SaveClass("TaskState", {{"name", NrbfMemberType::String()},
                                                            {"level", IntType()},
                                                            {"value", IntType()},
                                                            {"totalValue", IntType()}});
  return info;
}

}  // namespace

// Finds a description by its exact class name, covering the save classes and the lists they hold.
// The pointer refers to a static object and stays valid for the whole run.
const NrbfClassInfo* SaveClassDescription(std::string_view className) {
  // The array size must equal the number of entries. With fewer entries the remaining places would
  // be null pointers, which the loop below dereferences.
  static const std::array<const NrbfClassInfo*, 17> classes{
      &PlayerStateListClass(),          &PlayerStateClass(),           &TurretStateClass(),
      &TurretState2Class(),             &ColorClass(),                 &NotifierClass(),
      &SpawnerDataClass(),              &CampaignClass(),              &ScoresClass(),
      &TaskClass(),                     &ListOf<PlayerStatePtr>().Info(), &ListOf<TurretStatePtr>().Info(),
      &ListOf<CampaignStatePtr>().Info(), &ListOf<RoundScoresPtr>().Info(), &ListOf<TaskStatePtr>().Info(),
      &ListOf<NullableString>().Info(), &ListOf<int>().Info()};
  for (const NrbfClassInfo* info : classes) {
    if (info->className == className) return info;
  }
  return nullptr;
}

// An unset text becomes a default value, while an empty string stays a string.
NrbfValue SaveGraphWriter::Text(const NullableString& text) { return text ? NrbfValue(*text) : NrbfValue(); }

// Each call uses a writer of its own, so ids and the record table start fresh for every file. The
// queue holds plain pointers into the list, which therefore must not change until the call
// returns.
std::vector<uint8_t> SaveGraphWriter::Write(const PlayerStateList& list) {
  SaveGraphWriter writer;
  writer.Run(list);
  return writer.stream_.Finish();
}

// The root first, then every object in the order first met, each written whole.
void SaveGraphWriter::Run(const PlayerStateList& list) {
  // The root takes its id before any other object, as nothing refers to it and no Later or Shared
  // call would give it one.
  pending_.push_back(Pending{&Call<PlayerStateList, &SaveGraphWriter::WriteRoot>, &list, stream_.NewId()});
  // An index and not an iterator, because writing an object appends to pending_ during the loop.
  // The entry is copied for the same reason: growth may move the stored one while it is in use.
  for (size_t next = 0; next < pending_.size(); ++next) {
    Pending object = pending_[next];
    object.write(*this, object.what, object.id);
  }
}

// For parts that belong to one record, such as a list or its array. They cannot be told apart by
// address: WriteList queues the same vector again for its items, and the two need different ids.
// Only the address of the argument is kept, so it must refer to something that lives until Run
// ends, never to a temporary.
template <class T, void (SaveGraphWriter::*Write)(const T&, int32_t)>
void SaveGraphWriter::Later(const T& what) {
  // The id is drawn before the object is written, since the reference goes out now and the object
  // itself only follows later in the stream.
  int32_t id = stream_.NewId();
  pending_.push_back(Pending{&Call<T, Write>, &what, id});
  stream_.Reference(id);
}

// For records that several owners may hold. A turret in both listTurrets and inventory is queued
// once and referenced twice, so the reader gets one shared object back.
template <class T, void (SaveGraphWriter::*Write)(const T&, int32_t)>
void SaveGraphWriter::Shared(const std::shared_ptr<T>& record) {
  // A null record takes no id and no place in the queue.
  if (!record) return stream_.Null();
  auto [id, isNew] = ids_.Insert(record.get());
  if (isNew) {
    *id = stream_.NewId();
    // Queued only on the first meeting; later calls find the id in the table and write just the
    // reference.
    pending_.push_back(Pending{&Call<T, Write>, record.get(), *id});
  }
  stream_.Reference(*id);
}

// [SECTION] Members

template <class T>
void SaveGraphWriter::List(const std::optional<std::vector<T>>& items) {
  // An unset list is written as null, an empty one as a list object of size 0, matching the
  // difference the reader keeps.
  if (!items) return stream_.Null();
  Later<std::vector<T>, &SaveGraphWriter::WriteList<T>>(*items);
}

// The Member overloads pair each record type with its Write method, so WriteItems can write list
// items of different types with the same call.
void SaveGraphWriter::Member(const PlayerStatePtr& state) {
  Shared<PlayerState, &SaveGraphWriter::WriteState>(state);
}
// Queues the record under its base type; WriteTurret finds out later whether it is a TurretState2.
void SaveGraphWriter::Member(const TurretStatePtr& turret) {
  Shared<TurretState, &SaveGraphWriter::WriteTurret>(turret);
}
void SaveGraphWriter::Member(const SerializableColorPtr& color) {
  Shared<SerializableColor, &SaveGraphWriter::WriteColor>(color);
}
void SaveGraphWriter::Member(const NotifierPtr& notifier) {
  Shared<Notifier, &SaveGraphWriter::WriteNotifier>(notifier);
}
void SaveGraphWriter::Member(const DynSpawnerDataPtr& data) {
  Shared<DynSpawnerData, &SaveGraphWriter::WriteSpawnerData>(data);
}
void SaveGraphWriter::Member(const CampaignStatePtr& state) {
  Shared<CampaignState, &SaveGraphWriter::WriteCampaign>(state);
}
void SaveGraphWriter::Member(const RoundScoresPtr& scores) {
  Shared<RoundScores, &SaveGraphWriter::WriteScores>(scores);
}
void SaveGraphWriter::Member(const TaskStatePtr& task) { Shared<TaskState, &SaveGraphWriter::WriteTask>(task); }

// A string is passed to the stream in place and not queued, so it needs no Write method.
void SaveGraphWriter::Member(const NullableString& text) {
  if (!text) return stream_.Null();
  stream_.String(*text);
}

// Must keep the order of the free function BaseMembers above, and must come last in an object,
// because Joined puts the inherited members at the end.
void SaveGraphWriter::BaseMembers(const PlayerStateBase& s) {
  Member(s.name);
  Member(s.nickName);
  Member(s.dateTime);
  Int(s.credits);
  Int(s.crystals);
  Int(s.scores);
  Int(s.level);
  Int(s.round);
  Member(s.firstVersion);
  Member(s.currentVersion);
  Bool(s.autoSave);
  Bool(s.roundFinished);
}

// [SECTION] Objects

void SaveGraphWriter::WriteRoot(const PlayerStateList& list, int32_t id) {
  stream_.Object(PlayerStateListClass(), id);
  // stateList is a plain vector and cannot be unset, so it skips the null check of List.
  Later<std::vector<PlayerStatePtr>, &SaveGraphWriter::WriteList<PlayerStatePtr>>(list.stateList);
}

// A List<T>: its _items array, sized as .NET grows it by adding one by one, then _size and _version.
template <class T>
void SaveGraphWriter::WriteList(const std::vector<T>& items, int32_t id) {
  // Checked before the casts below, which would otherwise turn a larger size into a wrong number.
  if (items.size() > INT32_MAX) throw engine::NrbfError("List has more items than .NET allows");
  stream_.Object(ListOf<T>().Info(), id);
  // The reference to the items comes first because _items is the first member of the list class.
  Later<std::vector<T>, &SaveGraphWriter::WriteItems<T>>(items);
  // The size is written twice because a .NET List raises _version with each Add: five items added
  // to a new list leave _size 5 and _version 5.
  Int(static_cast<int32_t>(items.size()));
  Int(static_cast<int32_t>(items.size()));
}

// The places past the size hold zeros, or nulls, which join the run of nulls before them.
template <class T>
void SaveGraphWriter::WriteItems(const std::vector<T>& items, int32_t id) {
  // The callback writes one item through the overload for its type, so an array of records holds
  // references or nulls and the records themselves follow later.
  stream_.ListItems(id, ListOf<T>().ElementType(), items, [&](const auto& item) { Member(item); });
}

// Scalars are written here, whereas each record or list leaves only a reference or a null. A new
// member has to be added at the same place in PlayerStateClass.
void SaveGraphWriter::WriteState(const PlayerState& s, int32_t id) {
  stream_.Object(PlayerStateClass(), id);
  Int(s.maxHealth);
  Int(s.maxLevel);
  Int(s.maxRound);
  Int(s.turretIndex);
  Member(s.notifier);
  Int(s.lvlStationHull);
  Int(s.lvlStationRegen);
  List(s.listTurrets);
  Member(s.dynSpawner);
  List(s.campaignStates);
  List(s.inventory);
  List(s.tasks);
  BaseMembers(s);
}

void SaveGraphWriter::WriteTurret(const TurretState& t, int32_t id) {
  // The choice follows the object's real type, since the pointers in a turret list are of the base
  // type. Header and first member belong together: priorities is written only under the
  // TurretState2 description, or every later value would be off by one place.
  if (const auto* second = dynamic_cast<const TurretState2*>(&t)) {
    stream_.Object(TurretState2Class(), id);
    List(second->priorities);
  } else {
    stream_.Object(TurretStateClass(), id);
  }
  Bool(t.isEnabled);
  Member(t.turretName);
  Int(t.lvlAccuracy);
  Int(t.lvlDamage);
  Int(t.lvlDPS);
  Int(t.lvlAmmoSpeed);
  Int(t.lvlAmmoTurningSpeed);
  Int(t.lvlRotateSpeed);
  Int(t.lvlFireRate);
  Int(t.lvlHeatCapacity);
  Int(t.lvlHeatPerShot);
  Int(t.lvlHeatPerSecond);
  Member(t.skinName);
  Bool(t.useColor);
  // Both colors go through Shared, so one color object used for skin and emission is written once.
  Member(t.skinColor);
  Member(t.emissionColor);
  Int(t.slotId);
}

void SaveGraphWriter::WriteColor(const SerializableColor& color, int32_t id) {
  stream_.Object(ColorClass(), id);
  // The four values form an array object of their own. The color's address is queued again for it,
  // which works because Later does not look addresses up.
  Later<SerializableColor, &SaveGraphWriter::WriteColorStore>(color);
}

void SaveGraphWriter::WriteColorStore(const SerializableColor& color, int32_t id) {
  // The array has one dimension, so a single length is enough. It comes from the record and must
  // be 4 for SaveGraphReader to accept the color.
  std::array<int32_t, 1> length{static_cast<int32_t>(color.colorStore.size())};
  stream_.Array(id, FloatType(), length);
  for (float value : color.colorStore) Float(value);
}

void SaveGraphWriter::WriteNotifier(const Notifier& notifier, int32_t id) {
  stream_.Object(NotifierClass(), id);
  // List keeps the address of these tags until the queue reaches them, so listTags() has to return
  // a reference to the stored list and not a copy.
  List(notifier.listTags());
}

// Follows SpawnerDataClass line by line, with Int for profileIndex and round and Float for the
// rest.
void SaveGraphWriter::WriteSpawnerData(const DynSpawnerData& d, int32_t id) {
  stream_.Object(SpawnerDataClass(), id);
  Int(d.profileIndex);
  Float(d.difficult);
  Float(d.prevRealDps);
  Int(d.round);
  Float(d.spawnPoints);
  Float(d.goldMultiplier);
  Float(d.goldFactor);
  Float(d.hpInc);
  Float(d.hpMultiplier);
  Float(d.pointsBase);
  Float(d.pointsMultiplier);
}

void SaveGraphWriter::WriteCampaign(const CampaignState& c, int32_t id) {
  stream_.Object(CampaignClass(), id);
  Int(c.level);
  Bool(c.transitionStarted);
  Bool(c.transitionFinished);
  // The scores are queued behind the objects already waiting, so they do not directly follow their
  // campaign in the stream.
  List(c.listScores);
}

// Holds only plain values, so writing it adds nothing to the queue.
void SaveGraphWriter::WriteScores(const RoundScores& s, int32_t id) {
  stream_.Object(ScoresClass(), id);
  Int(s.round);
  Int(s.scores);
  Int(s.killed);
  Float(s.accuracy);
  Float(s.time);
}

void SaveGraphWriter::WriteTask(const TaskState& t, int32_t id) {
  stream_.Object(TaskClass(), id);
  // An unset name is written as null, so it still fills its place and the three numbers after it
  // stay aligned.
  Member(t.name);
  Int(t.level);
  Int(t.value);
  Int(t.totalValue);
}

}  // namespace spacetd

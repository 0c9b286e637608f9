// CampaignStateList: "saves2.bin" as a .NET object graph, built and read member by member.
#include "frontend/CampaignStateList.h"

#include <array>
#include <filesystem>
#include <map>
#include <span>

#include "core/PlayerStats.h"
#include "frontend/SaveGraphReader.h"
#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveRecordStream.h"
#include "platform/engine/Log.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfStreamWriter.h"
#include "platform/serial/NrbfRecordStream.h"
#include "platform/serial/AddressTable.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace spacetd::tavro {

using engine::NrbfArray;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfMemberType;
using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

// Turns the second campaign's save list into .NET binary serialization bytes and back, with two
// routes each way. RecordWriter streams the C++ structs directly and RecordReader reads that
// layout back; GraphBuilder and GraphReader go through a generic object graph. Parse tries the
// record route first and falls back to the graph when the layout is unusual. The saved members are
// spelled out in the class tables and in both writers and both readers, so a changed field must be
// changed in all of them. LoadFromFile and SaveToFile add the file handling and turn NrbfError
// into a log entry.
PlayerStatsState::PlayerStatsState(const PlayerStats& s)
    : shots(s.shots), ammoHits(s.ammoHits), laserHits(s.laserHits), kills(s.kills) {}

namespace {

// [SECTION] Writing: each class lists its own fields, then its base class's.

NrbfMemberType IntType() { return NrbfMemberType::PrimitiveOf<int32_t>(); }
NrbfMemberType FloatType() { return NrbfMemberType::PrimitiveOf<float>(); }
NrbfMemberType BoolType() { return NrbfMemberType::PrimitiveOf<bool>(); }
NrbfMemberType TextType() { return NrbfMemberType::String(); }
NrbfMemberType ClassType(const char* name) { return SaveClassType(name); }
// Takes the same element type that ListOf passes to NrbfList::Make, so that a member's declared
// type and its stored list agree.
NrbfMemberType ListType(const NrbfMemberType& element) { return NrbfList::MemberType(element); }

NrbfValue Text(const NullableString& text) { return SaveGraphWriter::Text(text); }

// Puts graph objects under kSaveLibrary, the library TavroClass also records, so both writing
// routes name the same owner for a class.
NrbfObjectPtr New(const char* className) { return NrbfObject::Make(className, kSaveLibrary); }

// Keeps three cases apart: an absent list becomes a null value, an empty list becomes a List
// without items, and a null record stays as a null item in its place. A list {a, null, b} gives
// three values, the middle one null.
template <class T, class Build>
NrbfValue ListOf(const RecordList<T>& items, const NrbfMemberType& element, Build build) {
  if (!items) return NrbfValue();
  std::vector<NrbfValue> values;
  values.reserve(items->size());
  for (const auto& item : *items) values.push_back(item ? build(*item) : NrbfValue());
  return NrbfList::Make(element, values);
}

// Colours shared by several records stay one object in the file, as .NET writes them.
class GraphBuilder {
 public:
  // Finds a colour by the address of its record, not by its contents: one record used twice
  // becomes one object, while two equal colours in separate records become two. The addresses are
  // good keys only as long as the list being saved stays alive and unchanged.
  NrbfValue Color(const SerializableColorPtr& color) {
    if (!color) return NrbfValue();
    auto found = colors_.find(color.get());
    if (found != colors_.end()) return found->second;
    NrbfObjectPtr object = New("SerializableColor");
    std::vector<float> store(color->colorStore.begin(), color->colorStore.end());
    object->Add("colorStore", NrbfMemberType::PrimitiveArray(engine::ENrbfPrimitive::Single),
                NrbfArray::MakeValues(std::move(store)));
    colors_[color.get()] = object;
    return object;
  }

  // The order of the Add calls is the member order in the file and has to match TurretClass, which
  // describes the same class for the record route.
  NrbfValue Turret(const TurretState2& t) {
    NrbfObjectPtr object = New("TurretState2");
    std::vector<NrbfValue> priorities;
    if (t.priorities)
      for (int value : *t.priorities) priorities.emplace_back(static_cast<int32_t>(value));
    // The local vector is empty both for absent and for empty priorities, so the optional is
    // tested again here to write null for the first and an empty List for the second.
    object->Add("priorities", ListType(IntType()),
                t.priorities ? NrbfValue(NrbfList::Make(IntType(), priorities)) : NrbfValue());
    object->Add("isEnabled", BoolType(), t.isEnabled);
    object->Add("turretName", TextType(), Text(t.turretName));
    // Names and levels are paired by index: levelNames[1], lvlDamage, takes levels[1]. The names
    // must number kLevelCount and follow the order of Levels(); a change of order on one side
    // would store levels under wrong names without an error.
    const char* levelNames[] = {"lvlAccuracy",    "lvlDamage",          "lvlDPS",         "lvlAmmoSpeed",
                                "lvlAmmoTurningSpeed", "lvlRotateSpeed", "lvlFireRate",   "lvlHeatCapacity",
                                "lvlHeatPerShot", "lvlHeatPerSecond"};
    std::array<int, TurretState::kLevelCount> levels = t.Levels();
    for (int i = 0; i < TurretState::kLevelCount; ++i) object->Add(levelNames[i], IntType(), static_cast<int32_t>(levels[i]));
    object->Add("skinName", TextType(), Text(t.skinName));
    object->Add("useColor", BoolType(), t.useColor);
    object->Add("skinColor", ClassType("SerializableColor"), Color(t.skinColor));
    object->Add("emissionColor", ClassType("SerializableColor"), Color(t.emissionColor));
    object->Add("slotId", IntType(), static_cast<int32_t>(t.slotId));
    return object;
  }

  // The lambda captures this so that turrets of the inventory and of all modules go through one
  // builder and can share colour objects.
  NrbfValue Turrets(const RecordList<TurretState2>& turrets) {
    return ListOf(turrets, ClassType("TurretState2"), [this](const TurretState2& t) { return Turret(t); });
  }

  NrbfValue Module(const ModuleState& m) {
    NrbfObjectPtr object = New("Tavro.ModuleState");
    object->Add("name", TextType(), Text(m.name));
    object->Add("isDamaged", BoolType(), m.isDamaged);
    object->Add("health", FloatType(), m.health);
    object->Add("hullLevel", IntType(), static_cast<int32_t>(m.hullLevel));
    object->Add("listTurrets", ListType(ClassType("TurretState2")), Turrets(m.listTurrets));
    return object;
  }

  // The two paint colours use the same colour map as the turrets, so a turret skin that points at
  // the ship's mainColor record refers to that one object.
  NrbfValue Modules(const std::shared_ptr<ModulesState>& s) {
    if (!s) return NrbfValue();
    NrbfObjectPtr object = New("Tavro.ModulesState");
    object->Add("maxModules", IntType(), static_cast<int32_t>(s->maxModules));
    object->Add("mainColor", ClassType("SerializableColor"), Color(s->mainColor));
    object->Add("secondaryColor", ClassType("SerializableColor"), Color(s->secondaryColor));
    object->Add("modules", ListType(ClassType("Tavro.ModuleState")),
                ListOf(s->modules, ClassType("Tavro.ModuleState"), [this](const ModuleState& m) { return Module(m); }));
    return object;
  }

  // Static, like Power and Spawner, because these records hold no colour and need no shared map. A
  // null record is written as a null member, which GraphReader turns back into a null pointer.
  static NrbfValue Stats(const std::shared_ptr<PlayerStatsState>& s) {
    if (!s) return NrbfValue();
    NrbfObjectPtr object = New("Tavro.PlayerStatsState");
    object->Add("nickName", TextType(), Text(s->nickName));
    object->Add("shots", IntType(), static_cast<int32_t>(s->shots));
    object->Add("ammoHits", IntType(), static_cast<int32_t>(s->ammoHits));
    object->Add("laserHits", FloatType(), s->laserHits);
    object->Add("kills", IntType(), static_cast<int32_t>(s->kills));
    object->Add("damageDealt", FloatType(), s->damageDealt);
    return object;
  }

  static NrbfValue Power(const std::shared_ptr<PowerState>& s) {
    if (!s) return NrbfValue();
    NrbfObjectPtr object = New("Tavro.PowerState");
    object->Add("damageValue", FloatType(), s->damageValue);
    object->Add("repairValue", FloatType(), s->repairValue);
    object->Add("coolingValue", FloatType(), s->coolingValue);
    object->Add("level", IntType(), static_cast<int32_t>(s->level));
    return object;
  }

  static NrbfValue Spawner(const std::shared_ptr<SpawnerState>& s) {
    if (!s) return NrbfValue();
    NrbfObjectPtr object = New("Tavro.SpawnerState");
    object->Add("healthFactor", FloatType(), s->healthFactor);
    object->Add("damageFactor", FloatType(), s->damageFactor);
    object->Add("adjustLevel", IntType(), static_cast<int32_t>(s->adjustLevel));
    return object;
  }

  // The five members declared by CampaignState come first and the inherited ones follow from name
  // on, matching StateClass entry by entry.
  NrbfValue State(const CampaignState& s) {
    NrbfObjectPtr object = New("Tavro.CampaignState");
    object->Add("stats", ClassType("Tavro.PlayerStatsState"), Stats(s.stats));
    object->Add("inventory", ListType(ClassType("TurretState2")), Turrets(s.inventory));
    object->Add("PowerState", ClassType("Tavro.PowerState"), Power(s.PowerState));
    object->Add("SpawnerState", ClassType("Tavro.SpawnerState"), Spawner(s.SpawnerState));
    object->Add("modulesState", ClassType("Tavro.ModulesState"), Modules(s.modulesState));
    object->Add("name", TextType(), Text(s.name));
    object->Add("nickName", TextType(), Text(s.nickName));
    object->Add("dateTime", TextType(), Text(s.dateTime));
    object->Add("credits", IntType(), static_cast<int32_t>(s.credits));
    object->Add("crystals", IntType(), static_cast<int32_t>(s.crystals));
    object->Add("scores", IntType(), static_cast<int32_t>(s.scores));
    object->Add("level", IntType(), static_cast<int32_t>(s.level));
    object->Add("round", IntType(), static_cast<int32_t>(s.round));
    object->Add("firstVersion", TextType(), Text(s.firstVersion));
    object->Add("currentVersion", TextType(), Text(s.currentVersion));
    object->Add("autoSave", BoolType(), s.autoSave);
    object->Add("roundFinished", BoolType(), s.roundFinished);
    return object;
  }

  // A null save stays in the file as a null item. Both readers leave such items out, so three
  // entries with one null among them come back as two saves.
  NrbfValue Root(const CampaignStateList& list) {
    NrbfObjectPtr object = New("Tavro.CampaignStateList");
    std::vector<NrbfValue> states;
    states.reserve(list.statesList.size());
    for (const CampaignStatePtr& state : list.statesList) states.push_back(state ? State(*state) : NrbfValue());
    object->Add("statesList", ListType(ClassType("Tavro.CampaignState")),
                NrbfList::Make(ClassType("Tavro.CampaignState"), states));
    return object;
  }

 private:
  // Address of a colour record to the object already made for it; it lasts as long as the builder,
  // which ToGraph makes anew for one call.
  std::map<const void*, NrbfValue> colors_;
};

// [SECTION] Writing records straight to the stream, in the layout NrbfWriter gives the graph
// above: the root first, then every object in the order first met, each written whole. Colours
// are shared as there; every other record is its own object wherever it is met.

engine::NrbfClassInfo TavroClass(const char* className, std::vector<std::pair<const char*, NrbfMemberType>> members) {
  engine::NrbfClassInfo info;
  info.className = className;
  info.libraryName = kSaveLibrary;
  // Splits the pairs into two parallel arrays, so index i of the names and index i of the types
  // describe one member. The order of the pairs matters because member values in the stream carry
  // no names and are matched by position.
  for (auto& [name, type] : members) {
    info.memberNames.emplace_back(name);
    info.memberTypes.push_back(std::move(type));
  }
  return info;
}

// Built on first use and kept for the rest of the run, like the descriptions below. KnownClasses2
// stores their addresses, which stay valid for that reason.
const engine::NrbfClassInfo& RootClass() {
  static const engine::NrbfClassInfo info =
      TavroClass("Tavro.CampaignStateList", {{"statesList", ListType(ClassType("Tavro.CampaignState"))}});
  return info;
}

// This order fixes the order of the values in the file, and WriteState and ReadState must go
// through the members in the same sequence. Swapping credits and crystals on one side only would
// exchange the two numbers without an error, as both are plain integers.
const engine::NrbfClassInfo& StateClass() {
  static const engine::NrbfClassInfo info = TavroClass(
      "Tavro.CampaignState", {{"stats", ClassType("Tavro.PlayerStatsState")},
                              {"inventory", ListType(ClassType("TurretState2"))},
                              {"PowerState", ClassType("Tavro.PowerState")},
                              {"SpawnerState", ClassType("Tavro.SpawnerState")},
                              {"modulesState", ClassType("Tavro.ModulesState")},
                              {"name", TextType()},
                              {"nickName", TextType()},
                              {"dateTime", TextType()},
                              {"credits", IntType()},
                              {"crystals", IntType()},
                              {"scores", IntType()},
                              {"level", IntType()},
                              {"round", IntType()},
                              {"firstVersion", TextType()},
                              {"currentVersion", TextType()},
                              {"autoSave", BoolType()},
                              {"roundFinished", BoolType()}});
  return info;
}

// The ten level entries, lvlAccuracy to lvlHeatPerSecond, stand in the order of Levels(), because
// WriteTurret writes them in one loop over that array.
const engine::NrbfClassInfo& TurretClass() {
  static const engine::NrbfClassInfo info = TavroClass("TurretState2", {{"priorities", ListType(IntType())},
                                                                        {"isEnabled", BoolType()},
                                                                        {"turretName", TextType()},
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
                                                                        {"skinName", TextType()},
                                                                        {"useColor", BoolType()},
                                                                        {"skinColor", ClassType("SerializableColor")},
                                                                        {"emissionColor", ClassType("SerializableColor")},
                                                                        {"slotId", IntType()}});
  return info;
}

// The colour itself has a single member, a reference; the floats live in an array object of their
// own, written by WriteColorStore.
const engine::NrbfClassInfo& ColorClass() {
  static const engine::NrbfClassInfo info =
      TavroClass("SerializableColor", {{"colorStore", NrbfMemberType::PrimitiveArray(engine::ENrbfPrimitive::Single)}});
  return info;
}

const engine::NrbfClassInfo& ModuleClass() {
  static const engine::NrbfClassInfo info = TavroClass("Tavro.ModuleState", {{"name", TextType()},
                                                                             {"isDamaged", BoolType()},
                                                                             {"health", FloatType()},
                                                                             {"hullLevel", IntType()},
                                                                             {"listTurrets", ListType(ClassType("TurretState2"))}});
  return info;
}

const engine::NrbfClassInfo& ModulesClass() {
  static const engine::NrbfClassInfo info =
      TavroClass("Tavro.ModulesState", {{"maxModules", IntType()},
                                        {"mainColor", ClassType("SerializableColor")},
                                        {"secondaryColor", ClassType("SerializableColor")},
                                        {"modules", ListType(ClassType("Tavro.ModuleState"))}});
  return info;
}

// The types here must agree with the calls in WriteStats. An int and a float both take four bytes,
// so a mix-up between shots and laserHits would not shift the stream but give a wrong number.
const engine::NrbfClassInfo& StatsClass() {
  static const engine::NrbfClassInfo info = TavroClass("Tavro.PlayerStatsState", {{"nickName", TextType()},
                                                                                  {"shots", IntType()},
                                                                                  {"ammoHits", IntType()},
                                                                                  {"laserHits", FloatType()},
                                                                                  {"kills", IntType()},
                                                                                  {"damageDealt", FloatType()}});
  return info;
}

const engine::NrbfClassInfo& PowerClass() {
  static const engine::NrbfClassInfo info = TavroClass("Tavro.PowerState", {{"damageValue", FloatType()},
                                                                            {"repairValue", FloatType()},
                                                                            {"coolingValue", FloatType()},
                                                                            {"level", IntType()}});
  return info;
}

const engine::NrbfClassInfo& SpawnerClass() {
  static const engine::NrbfClassInfo info = TavroClass(
      "Tavro.SpawnerState", {{"healthFactor", FloatType()}, {"damageFactor", FloatType()}, {"adjustLevel", IntType()}});
  return info;
}

// The List<T> of each element type the file holds.
template <class T>
const NrbfList& ListKind();
// Lets the templated WriteList and WriteItems find the list description from the C++ element type
// alone. A new element type needs its own specialization; the primary template has no body, so
// using it without one fails the build.
template <>
const NrbfList& ListKind<TurretState2Ptr>() {
  static const NrbfList list(ClassType("TurretState2"));
  return list;
}
template <>
const NrbfList& ListKind<std::shared_ptr<ModuleState>>() {
  static const NrbfList list(ClassType("Tavro.ModuleState"));
  return list;
}
template <>
const NrbfList& ListKind<CampaignStatePtr>() {
  static const NrbfList list(ClassType("Tavro.CampaignState"));
  return list;
}
// The elements are primitives, so the items array is an Int32 array, which RecordReader takes in
// ReadPrimitiveArray and not in ReadClassArray.
template <>
const NrbfList& ListKind<int>() {
  static const NrbfList list(IntType());
  return list;
}

// Writes breadth first, with a queue in place of recursion. A record puts its plain values inline;
// for a child it reserves an id, writes a reference and queues the child. A list with one save
// gives the root, the List, its items array, the state, and then the parts of the state. One
// writer serves one Run, since the queue and the colour table are not cleared.
class RecordWriter {
 public:
  std::vector<uint8_t> Run(const CampaignStateList& list) {
    // The root asks for its id before any other object and is queued first. Only its address is
    // kept, so the list must not change until Run returns.
    pending_.push_back(Pending{&Call<CampaignStateList, &RecordWriter::WriteRoot>, &list, stream_.NewId()});
    for (size_t next = 0; next < pending_.size(); ++next) {
      // Copied, not referenced, and reached by index: writing an object appends its children to
      // pending_, which may move the vector's storage. The loop ends once no written object has
      // added another.
      Pending object = pending_[next];
      object.write(*this, object.what, object.id);
    }
    return stream_.Finish();
  }

 private:
  using WriteFn = void (*)(RecordWriter&, const void*, int32_t);
  // One object still to be written. The pointer leads into the caller's list and is not owned;
  // write is the Call instance for its real type. The two must agree, because Call casts the
  // pointer back without a check.
  struct Pending {
    WriteFn write;
    const void* what;
    int32_t id;
  };

  template <class T, void (RecordWriter::*Write)(const T&, int32_t)>
  static void Call(RecordWriter& writer, const void* what, int32_t id) {
    (writer.*Write)(*static_cast<const T*>(what), id);
  }
  // A reference to an object of its own, written later.
  template <class T, void (RecordWriter::*Write)(const T&, int32_t)>
  void Later(const T& what) {
    // The id is taken while the object is still unwritten, so the reference points forward in the
    // stream, which the format allows. The queue entry carries the same id to the object when its
    // turn comes.
    int32_t id = stream_.NewId();
    pending_.push_back(Pending{&Call<T, Write>, &what, id});
    stream_.Reference(id);
  }
  template <class T, void (RecordWriter::*Write)(const T&, int32_t)>
  void Object(const std::shared_ptr<T>& record) {
    // A null record fills its member slot with a null and takes no id, so the members after it
    // keep their positions.
    if (!record) return stream_.Null();
    Later<T, Write>(*record);
  }

  // Plain values go out without a name or tag. Reading them back depends on the class table giving
  // the same type at the same place.
  void Int(int value) { stream_.Out().WriteI32(value); }
  void Float(float value) { stream_.Out().WriteF32(value); }
  void Bool(bool value) { stream_.Out().WriteBool(value); }
  // The overloads of Member let WriteItems treat a list element like a class member. An absent
  // string becomes a null and an empty one is still written as a string, so the two differ in the
  // file.
  void Member(const NullableString& text) {
    if (!text) return stream_.Null();
    stream_.String(*text);
  }
  void Member(const TurretState2Ptr& turret) { Object<TurretState2, &RecordWriter::WriteTurret>(turret); }
  void Member(const std::shared_ptr<ModuleState>& module) { Object<ModuleState, &RecordWriter::WriteModule>(module); }
  void Member(const CampaignStatePtr& state) { Object<CampaignState, &RecordWriter::WriteState>(state); }
  void Member(const SerializableColorPtr& color) {
    if (!color) return stream_.Null();
    // Only the first meeting with a colour's address takes an id and queues the colour; later ones
    // write just a reference. A record used as mainColor and as one turret's skinColor gives one
    // object and two references.
    auto [id, isNew] = colors_.Insert(color.get());
    if (isNew) {
      *id = stream_.NewId();
      pending_.push_back(Pending{&Call<SerializableColor, &RecordWriter::WriteColor>, color.get(), *id});
    }
    stream_.Reference(*id);
  }
  template <class T>
  void List(const std::optional<std::vector<T>>& items) {
    // Absent and empty are kept apart as in ListOf: an absent list writes a null, while an empty
    // one still gets a List object and an items array.
    if (!items) return stream_.Null();
    Later<std::vector<T>, &RecordWriter::WriteList<T>>(*items);
  }

  // statesList is a plain vector, not an optional, so the root refers to a List object even when
  // there are no saves.
  void WriteRoot(const CampaignStateList& list, int32_t id) {
    stream_.Object(RootClass(), id);
    Later<std::vector<CampaignStatePtr>, &RecordWriter::WriteList<CampaignStatePtr>>(list.statesList);
  }

  // A List<T>: its _items array as .NET grows it, then _size and _version.
  template <class T>
  void WriteList(const std::vector<T>& items, int32_t id) {
    // _size is a 32-bit int in .NET, and a larger count would not survive the casts below.
    if (items.size() > INT32_MAX) throw NrbfError("List has more items than .NET allows");
    stream_.Object(ListKind<T>().Info(), id);
    // Queues the same vector a second time under another function: the List object is being
    // written now, its backing array comes later. This reference fills the _items slot and so has
    // to precede the two integers.
    Later<std::vector<T>, &RecordWriter::WriteItems<T>>(items);
    Int(static_cast<int32_t>(items.size()));
    // This is _version, which .NET raises with each Add. A list filled by three Add calls has
    // _size 3 and _version 3, so the item count serves for both.
    Int(static_cast<int32_t>(items.size()));
  }

  template <class T>
  void WriteItems(const std::vector<T>& items, int32_t id) {
    // Uses the id that WriteList reserved for the array. The callback passes an element to the
    // Member overload for its type, so a null pointer in the vector becomes a null item.
    stream_.ListItems(id, ListKind<T>().ElementType(), items, [&](const auto& item) { Member(item); });
  }

  // Goes through StateClass member by member. The child records are only referenced here; their
  // contents follow later from the queue, so nothing of them lies between the state's own values.
  void WriteState(const CampaignState& s, int32_t id) {
    stream_.Object(StateClass(), id);
    Object<PlayerStatsState, &RecordWriter::WriteStats>(s.stats);
    List(s.inventory);
    Object<PowerState, &RecordWriter::WritePower>(s.PowerState);
    Object<SpawnerState, &RecordWriter::WriteSpawner>(s.SpawnerState);
    Object<ModulesState, &RecordWriter::WriteModules>(s.modulesState);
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

  void WriteTurret(const TurretState2& t, int32_t id) {
    stream_.Object(TurretClass(), id);
    List(t.priorities);
    Bool(t.isEnabled);
    Member(t.turretName);
    // The ten values go out without names, so the order of Levels() is part of the file format and
    // must stay that of TurretClass.
    for (int level : t.Levels()) Int(level);
    Member(t.skinName);
    Bool(t.useColor);
    Member(t.skinColor);
    Member(t.emissionColor);
    Int(t.slotId);
  }

  // An array is an object of its own in the format, so the colour is queued again under
  // WriteColorStore, as a List is for its items.
  void WriteColor(const SerializableColor& color, int32_t id) {
    stream_.Object(ColorClass(), id);
    Later<SerializableColor, &RecordWriter::WriteColorStore>(color);
  }

  void WriteColorStore(const SerializableColor& color, int32_t id) {
    // One dimension with the store's size as its length. RecordReader accepts a colour array only
    // with length 4.
    std::array<int32_t, 1> length{static_cast<int32_t>(color.colorStore.size())};
    stream_.Array(id, FloatType(), length);
    for (float value : color.colorStore) Float(value);
  }

  void WriteModule(const ModuleState& m, int32_t id) {
    stream_.Object(ModuleClass(), id);
    Member(m.name);
    Bool(m.isDamaged);
    Float(m.health);
    Int(m.hullLevel);
    List(m.listTurrets);
  }

  void WriteModules(const ModulesState& s, int32_t id) {
    stream_.Object(ModulesClass(), id);
    Int(s.maxModules);
    Member(s.mainColor);
    Member(s.secondaryColor);
    List(s.modules);
  }

  void WriteStats(const PlayerStatsState& s, int32_t id) {
    stream_.Object(StatsClass(), id);
    Member(s.nickName);
    Int(s.shots);
    Int(s.ammoHits);
    Float(s.laserHits);
    Int(s.kills);
    Float(s.damageDealt);
  }

  void WritePower(const PowerState& s, int32_t id) {
    stream_.Object(PowerClass(), id);
    Float(s.damageValue);
    Float(s.repairValue);
    Float(s.coolingValue);
    Int(s.level);
  }

  void WriteSpawner(const SpawnerState& s, int32_t id) {
    stream_.Object(SpawnerClass(), id);
    Float(s.healthFactor);
    Float(s.damageFactor);
    Int(s.adjustLevel);
  }

  engine::NrbfStreamWriter stream_;
  // Colour address to the id of its object, the counterpart of the builder's colour map.
  engine::AddressTable<int32_t> colors_;
  std::vector<Pending> pending_;
};

// [SECTION] Reading: only the save classes, by name; every member must be there with its type.

void Expect(const NrbfObject& object, const char* className) {
  // Compares the whole name with its namespace, so "Tavro.ModuleState" passes and "ModuleState"
  // does not. A mismatch ends the parse with an error naming both classes.
  if (object.ClassName() != className)
    throw NrbfError(std::string("expected a ") + className + ", found an object " + object.ClassName());
}

// Walks the parsed graph from List downward and looks members up by name, so unlike RecordReader
// it does not depend on their order in the file. Turrets and colours go through the one saves_
// member, so the inventory, the modules and the paint colours all use the same SaveGraphReader.
class GraphReader {
 public:
  RecordList<TurretState2> Turrets(const NrbfObject& owner, const char* member) {
    if (owner.Member(member).IsNull()) return std::nullopt;
    std::vector<TurretState2Ptr> turrets;
    for (const NrbfObjectPtr& item : owner.GetObjectList(member)) {
      if (!item) {
        // A null entry keeps its place: listTurrets goes by spot order, and dropping one would
        // move the turrets after it to other spots.
        turrets.push_back(nullptr);
        continue;
      }
      // The cast checks that the record is of the second campaign's turret class. A plain
      // TurretState is refused with an error instead of being taken without its priorities.
      auto turret = std::dynamic_pointer_cast<TurretState2>(saves_.Turret(item));
      if (!turret) throw NrbfError(std::string(member) + " holds a turret that is not a TurretState2");
      turrets.push_back(turret);
    }
    return turrets;
  }

  std::shared_ptr<ModuleState> Module(const NrbfObject& object) {
    Expect(object, "Tavro.ModuleState");
    auto m = std::make_shared<ModuleState>();
    m->name = object.GetNullableString("name");
    m->isDamaged = object.Get<bool>("isDamaged");
    m->health = object.Get<float>("health");
    m->hullLevel = object.Get<int32_t>("hullLevel");
    m->listTurrets = Turrets(object, "listTurrets");
    return m;
  }

  std::shared_ptr<ModulesState> Modules(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "Tavro.ModulesState");
    auto s = std::make_shared<ModulesState>();
    s->maxModules = object->Get<int32_t>("maxModules");
    s->mainColor = saves_.Color(object->GetObject("mainColor"));
    s->secondaryColor = saves_.Color(object->GetObject("secondaryColor"));
    // A new ModulesState starts with an empty module list, so a null in the file has to be set
    // explicitly to stay different from an empty one.
    if (object->Member("modules").IsNull()) {
      s->modules = std::nullopt;
    } else {
      std::vector<std::shared_ptr<ModuleState>> modules;
      for (const NrbfObjectPtr& item : object->GetObjectList("modules"))
        if (item) modules.push_back(Module(*item));
      s->modules = std::move(modules);
    }
    return s;
  }

  static std::shared_ptr<PlayerStatsState> Stats(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "Tavro.PlayerStatsState");
    auto s = std::make_shared<PlayerStatsState>();
    s->nickName = object->GetNullableString("nickName");
    s->shots = object->Get<int32_t>("shots");
    s->ammoHits = object->Get<int32_t>("ammoHits");
    s->laserHits = object->Get<float>("laserHits");
    s->kills = object->Get<int32_t>("kills");
    s->damageDealt = object->Get<float>("damageDealt");
    return s;
  }

  static std::shared_ptr<PowerState> Power(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "Tavro.PowerState");
    auto s = std::make_shared<PowerState>();
    s->damageValue = object->Get<float>("damageValue");
    s->repairValue = object->Get<float>("repairValue");
    s->coolingValue = object->Get<float>("coolingValue");
    s->level = object->Get<int32_t>("level");
    return s;
  }

  static std::shared_ptr<SpawnerState> Spawner(const NrbfObjectPtr& object) {
    if (!object) return nullptr;
    Expect(*object, "Tavro.SpawnerState");
    auto s = std::make_shared<SpawnerState>();
    s->healthFactor = object->Get<float>("healthFactor");
    s->damageFactor = object->Get<float>("damageFactor");
    s->adjustLevel = object->Get<int32_t>("adjustLevel");
    return s;
  }

  CampaignStatePtr State(const NrbfObject& object) {
    Expect(object, "Tavro.CampaignState");
    auto s = std::make_shared<CampaignState>();
    // The inherited members come last in the file but are read first here; lookup by name makes
    // the order irrelevant.
    SaveGraphReader::ReadBaseMembers(object, *s);
    // Replaces the PlayerStatsState made by the constructor, so stats ends up null when the file
    // has null there.
    s->stats = Stats(object.GetObject("stats"));
    s->inventory = Turrets(object, "inventory");
    s->PowerState = Power(object.GetObject("PowerState"));
    s->SpawnerState = Spawner(object.GetObject("SpawnerState"));
    s->modulesState = Modules(object.GetObject("modulesState"));
    return s;
  }

  CampaignStateList List(const engine::NrbfValue& root) {
    NrbfObjectPtr object = root.AsObject();
    // Has to come before Expect, which is given the dereferenced object.
    if (!object) throw NrbfError("the file's root is not an object");
    Expect(*object, "Tavro.CampaignStateList");
    CampaignStateList list;
    for (const NrbfObjectPtr& item : object->GetObjectList("statesList"))
      if (item) list.statesList.push_back(State(*item));
    return list;
  }

 private:
  SaveGraphReader saves_;
};

// [SECTION] Reading records straight from the stream, when every class is laid out as the
// record writer lays it out; the general reader above decides anything else. Records the
// general reader shares (turrets and colours) are shared here; the others have one owner.

enum Layout2 : int {
  kRootClass,
  kStateClass,
  kTurretClass,
  kColorClass,
  kModuleClass,
  kModulesClass,
  kStatsClass,
  kPowerClass,
  kSpawnerClass,
  // The four list layouts stand in the same order as kListState to kListInt and kItemsState to
  // kItemsInt below. Fits and ReadObject convert between the runs by offset, so a new list type
  // must go in at the same position in all three.
  kStateList,
  kTurretList,
  kModuleList,
  kIntList,
};

// A kind says what a reference is expected to lead to, a layout which class was found; Fits
// compares the two. The values start after kRootKind so that none of them equals it.
enum Kind2 : engine::NrbfRecordStream::Kind {
  kTurret = engine::NrbfRecordStream::kRootKind + 1,
  kColor,
  kState,
  kModule,
  kModules,
  kStats,
  kPower,
  kSpawner,
  kListState,
  kListTurret,
  kListModule,
  kListInt,
  // From here on the kinds stand for arrays, not class objects. Fits returns false for them;
  // ReadClassArray and ReadPrimitiveArray take them instead.
  kItemsState,
  kItemsTurret,
  kItemsModule,
  kItemsInt,
  kColorStore,
};

// Points at the same descriptions the record writer uses, so a changed table changes what is
// written and what is recognised together. The order of the read calls in ReadObject, ReadState
// and ReadTurret still has to be changed by hand.
const std::vector<engine::NrbfRecordStream::KnownClass>& KnownClasses2() {
  static const std::vector<engine::NrbfRecordStream::KnownClass> known{
      {kRootClass, &RootClass()},
      {kStateClass, &StateClass()},
      {kTurretClass, &TurretClass()},
      {kColorClass, &ColorClass()},
      {kModuleClass, &ModuleClass()},
      {kModulesClass, &ModulesClass()},
      {kStatsClass, &StatsClass()},
      {kPowerClass, &PowerClass()},
      {kSpawnerClass, &SpawnerClass()},
      {kStateList, &ListKind<CampaignStatePtr>().Info()},
      {kTurretList, &ListKind<TurretState2Ptr>().Info()},
      {kModuleList, &ListKind<std::shared_ptr<ModuleState>>().Info()},
      {kIntList, &ListKind<int>().Info()},
  };
  return known;
}

// Reads members by position straight into the structs. Run drives the base stream, and the
// overrides supply what it needs to know about the save classes. A reference is registered with
// the address of the field it is to fill. The overrides throw NrbfUnusual on input outside the
// expected layout, and Parse then starts over with the graph route.
class RecordReader : public SaveRecordStream {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : SaveRecordStream(bytes, KnownClasses2()) {}

  CampaignStateList Read() {
    Run();
    // The general reader leaves out missing saves and missing modules.
    for (std::shared_ptr<ModulesState>* ship : ships_) {
      // Done only after Run, because Assign fills list elements through their addresses and
      // erasing would move them. {A, null, B} becomes {A, B}, the result GraphReader::Modules
      // gives.
      if (*ship && (*ship)->modules) std::erase((*ship)->modules.value(), nullptr);
    }
    CampaignStateList list;
    if (states_) {
      for (CampaignStatePtr& state : *states_)
        if (state) list.statesList.push_back(std::move(state));
    }
    return list;
  }

 private:
  using Unusual = engine::NrbfUnusual;

  // Tells whether an object of the given class may stand where the kind is expected. The casts in
  // Assign check nothing themselves and rely on this.
  bool Fits(Kind kind, int layout) const override {
    switch (kind) {
      case kRootKind: return layout == kRootClass;
      case kTurret: return layout == kTurretClass;
      case kColor: return layout == kColorClass;
      case kState: return layout == kStateClass;
      case kModule: return layout == kModuleClass;
      case kModules: return layout == kModulesClass;
      case kStats: return layout == kStatsClass;
      case kPower: return layout == kPowerClass;
      case kSpawner: return layout == kSpawnerClass;
      // List kinds pair with list layouts by offset: kListModule is kListState + 2, so it fits
      // kStateList + 2, which is kModuleList. Array kinds lie outside the range and fit no class.
      default: return kind >= kListState && kind <= kListInt && layout == kStateList + (kind - kListState);
    }
  }
  bool IsShared(Kind kind) const override { return kind == kTurret || kind == kColor; }

  // Stores a record in the field that referred to it. The kind must name the exact pointer type at
  // dest, since both pointers arrive untyped; a wrong pairing would be undefined behaviour.
  void Assign(Kind kind, void* dest, const std::shared_ptr<void>& record) override {
    switch (kind) {
      case kTurret: *static_cast<TurretState2Ptr*>(dest) = std::static_pointer_cast<TurretState2>(record); break;
      case kColor: *static_cast<SerializableColorPtr*>(dest) = std::static_pointer_cast<SerializableColor>(record); break;
      case kState: *static_cast<CampaignStatePtr*>(dest) = std::static_pointer_cast<CampaignState>(record); break;
      case kModule:
        *static_cast<std::shared_ptr<ModuleState>*>(dest) = std::static_pointer_cast<ModuleState>(record);
        break;
      case kModules:
        *static_cast<std::shared_ptr<ModulesState>*>(dest) = std::static_pointer_cast<ModulesState>(record);
        break;
      case kStats:
        *static_cast<std::shared_ptr<PlayerStatsState>*>(dest) = std::static_pointer_cast<PlayerStatsState>(record);
        break;
      case kPower: *static_cast<std::shared_ptr<PowerState>*>(dest) = std::static_pointer_cast<PowerState>(record); break;
      case kSpawner:
        *static_cast<std::shared_ptr<SpawnerState>*>(dest) = std::static_pointer_cast<SpawnerState>(record);
        break;
      // Lists and arrays write into their targets themselves, so there is no record to store.
      default: break;
    }
  }

  // Reads one object's members in file order, so the calls under a layout must follow its class
  // table; one out of turn would take the next member's bytes. The root and the lists return null
  // because their result goes into a target and not into a record.
  std::shared_ptr<void> ReadObject(int32_t id, Kind, int layout) override {
    switch (layout) {
      case kRootClass: List(kListState, states_); return nullptr;
      case kStateClass: return ReadState();
      case kTurretClass: return ReadTurret();
      case kColorClass: {
        auto color = std::make_shared<SerializableColor>();
        // WriteColor writes a reference to a float array for every colour, so a false result means
        // a different layout, which is left to the general reader.
        if (!Ref(kColorStore, &color->colorStore)) throw Unusual{};
        return color;
      }
      case kModuleClass: {
        auto m = std::make_shared<ModuleState>();
        m->name = Text();
        m->isDamaged = Bool();
        m->health = Float();
        m->hullLevel = Int();
        List(kListTurret, m->listTurrets);
        return m;
      }
      case kModulesClass: {
        auto s = std::make_shared<ModulesState>();
        s->maxModules = Int();
        Record(kColor, s->mainColor);
        Record(kColor, s->secondaryColor);
        List(kListModule, s->modules);
        return s;
      }
      case kStatsClass: {
        auto s = std::make_shared<PlayerStatsState>();
        s->nickName = Text();
        s->shots = Int();
        s->ammoHits = Int();
        s->laserHits = Float();
        s->kills = Int();
        s->damageDealt = Float();
        return s;
      }
      case kPowerClass: {
        auto s = std::make_shared<PowerState>();
        s->damageValue = Float();
        s->repairValue = Float();
        s->coolingValue = Float();
        s->level = Int();
        return s;
      }
      case kSpawnerClass: {
        auto s = std::make_shared<SpawnerState>();
        s->healthFactor = Float();
        s->damageFactor = Float();
        s->adjustLevel = Int();
        return s;
      }
      // Turns a list layout into the kind of its items array: kTurretList is kStateList + 1, so
      // the kind is kItemsState + 1, which is kItemsTurret.
      default: ReadList(id, static_cast<Kind>(kItemsState + (layout - kStateList))); return nullptr;
    }
  }

  // The addresses of the state's fields are handed to Record and List, and what they refer to may
  // be read only later, so the state must not move. It is made on the heap at once for that
  // reason.
  std::shared_ptr<void> ReadState() {
    auto s = std::make_shared<CampaignState>();
    Record(kStats, s->stats);
    List(kListTurret, s->inventory);
    Record(kPower, s->PowerState);
    Record(kSpawner, s->SpawnerState);
    Record(kModules, s->modulesState);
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
    // Filled once the ship arrives; its null modules are dropped at the end.
    ships_.push_back(&s->modulesState);
    return s;
  }

  std::shared_ptr<void> ReadTurret() {
    auto t = std::make_shared<TurretState2>();
    List(kListInt, t->priorities);
    // Takes the members after priorities, which are common to turret records; kColor tells it
    // which kind to expect for the two colours.
    ReadTurretMembers(*t, kColor);
    return t;
  }

  // Handles items arrays whose elements are records. The element class named in the file must be
  // the one the list kind declares, as RecordItems is then called with a fixed record type.
  void ReadClassArray(Kind kind, std::string_view element, int32_t length, ListFill& fill) override {
    auto expect = [&](const NrbfMemberType& type) {
      if (element != type.className) throw Unusual{};
    };
    switch (kind) {
      case kItemsState:
        expect(ListKind<CampaignStatePtr>().ElementType());
        return RecordItems<CampaignState>(length, fill, kState);
      case kItemsTurret:
        expect(ListKind<TurretState2Ptr>().ElementType());
        return RecordItems<TurretState2>(length, fill, kTurret);
      case kItemsModule:
        expect(ListKind<std::shared_ptr<ModuleState>>().ElementType());
        return RecordItems<ModuleState>(length, fill, kModule);
      default: throw Unusual{};
    }
  }

  void ReadPrimitiveArray(Kind kind, engine::ENrbfPrimitive code, int32_t length, void* dest) override {
    // The target is a fixed array of four floats, so another length or element type must be
    // refused before dest is cast to it.
    if (kind == kColorStore && code == engine::ENrbfPrimitive::Single && length == 4) {
      for (float& value : *static_cast<std::array<float, 4>*>(dest)) value = Float();
    } else if (kind == kItemsInt && code == engine::ENrbfPrimitive::Int32) {
      auto& fill = *static_cast<ListFill*>(dest);
      // An array longer than _size is normal, since .NET lists keep spare capacity: size 3 in an
      // array of 4 passes. Size 5 in an array of 4 cannot be filled and is refused.
      if (fill.size > length) throw Unusual{};
      std::vector<int>& items =
          static_cast<std::optional<std::vector<int>>*>(fill.target)->emplace(static_cast<size_t>(fill.size));
      // Reads the whole array, spare slots included, to leave the stream at the next record. With
      // size 3 and length 4 the fourth value is read and dropped.
      for (int32_t i = 0; i < length; ++i) {
        int value = Int();
        if (i < fill.size) items[static_cast<size_t>(i)] = value;
      }
    } else {
      throw Unusual{};
    }
  }

  // Target of the root's list; Read moves the saves from here into the result.
  std::optional<std::vector<CampaignStatePtr>> states_;
  // Points at the modulesState fields, not at the ships, because a ship may still be unread when
  // its state is.
  std::vector<std::shared_ptr<ModulesState>*> ships_;
};

}  // namespace

// The route SaveToFile uses. The temporary writer gives the call a fresh queue, colour table and
// stream.
std::vector<uint8_t> CampaignStateList::ToBytes() const { return RecordWriter().Run(*this); }

engine::NrbfValue CampaignStateList::ToGraph() const { return GraphBuilder().Root(*this); }

// Writes by way of GraphBuilder and NrbfWriter. The writer reports failure through an empty
// result, which becomes an NrbfError here so that callers can handle both writing routes alike.
std::vector<uint8_t> CampaignStateList::ToBytesThroughGraph() const {
  NrbfValue root = ToGraph();
  engine::NrbfWriter writer;
  std::optional<std::vector<uint8_t>> bytes = writer.Write(root);
  if (!bytes) throw NrbfError("the save list cannot be written: " + writer.Error());
  return *bytes;
}

// An unusual layout is not an error in itself: the bytes are read again from the start by the
// graph route, and nothing of the first attempt is kept. An NrbfError from that second reading
// goes on to the caller.
CampaignStateList CampaignStateList::Parse(const std::vector<uint8_t>& bytes) {
  try {
    return RecordReader(std::span(bytes.data(), bytes.size())).Read();
  } catch (const engine::NrbfUnusual&) {
    // Not laid out as we write it, or damaged: the general reader decides.
  }
  return ParseThroughGraph(bytes);
}

// Throws NrbfError both when the bytes cannot be read as a stream and when they hold a graph of
// other classes, with the reader's or the graph walk's own message.
CampaignStateList CampaignStateList::ParseThroughGraph(const std::vector<uint8_t>& bytes) {
  engine::NrbfReader reader;
  std::optional<NrbfValue> root = reader.Read(std::span(bytes.data(), bytes.size()));
  if (!root) throw NrbfError(reader.Error());
  return GraphReader().List(*root);
}

// Gives an empty list in the failing cases but treats them differently: a missing file passes
// silently as a first start, while one that cannot be read or parsed is moved aside and logged.
CampaignStateList CampaignStateList::LoadFromFile(const std::string& path) {
  std::string problem;
  std::optional<std::string> bytes = engine::AtomicFile::Read(path, &problem);
  if (bytes) {
    try {
      return Parse(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    } catch (const NrbfError& error) {
      problem = error.what();
    }
  } else {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and is reported as unreadable, not taken for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
  }
  // Starting with no saves is the fallback; overwriting the file would make it final (and a file
  // that could not be moved aside is not written this run).
  std::string keptAs;
  bool kept = engine::AtomicFile::MoveAside(path, ".bad", &keptAs);
  engine::Log::Warning("Saves file " + path + " is unreadable (" + problem + "); " +
                       (kept ? "kept it aside as " + keptAs : "could not move it aside") +
                       " and started with no saves");
  return {};
}

// Returns true only when AtomicFile reports the write as done. A list that cannot be encoded and a
// file that cannot be written both leave their reason in problem and share the report at the end.
bool CampaignStateList::SaveToFile(const std::string& path, std::string* error) const {
  std::string problem;
  try {
    // The list is encoded in full before the file is touched, so an NrbfError leaves the earlier
    // saves as they were.
    std::vector<uint8_t> bytes = ToBytes();
    if (engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  &problem))
      return true;
  } catch (const NrbfError& failure) {
    problem = failure.what();
  }
  // A read-only data folder was said once when it was taken.
  if (!engine::DataFolder::ReadOnly()) engine::Log::Error("Saves not written to " + path + ": " + problem);
  // The caller gets the reason even when the log entry is left out for a read-only folder.
  if (error) *error = problem;
  return false;
}

}  // namespace spacetd::tavro

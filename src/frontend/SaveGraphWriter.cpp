// SaveGraphWriter: records to classes, members in .NET's order.
#include "frontend/SaveGraphWriter.h"

#include <vector>

#include "frontend/TurretState2.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfList.h"

namespace spacetd {

using engine::ENrbfPrimitive;
using engine::NrbfArray;
using engine::NrbfList;
using engine::NrbfMemberType;
using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

engine::NrbfMemberType SaveClassType(const char* className) { return NrbfMemberType::Class(className, kSaveLibrary); }

namespace {

NrbfMemberType ListType(const NrbfMemberType& element) { return NrbfList::MemberType(element); }
NrbfMemberType IntType() { return NrbfMemberType::PrimitiveOf<int32_t>(); }
NrbfMemberType FloatType() { return NrbfMemberType::PrimitiveOf<float>(); }
NrbfMemberType BoolType() { return NrbfMemberType::PrimitiveOf<bool>(); }

// A class of the save library described once: all its objects share the description, so a
// record costs only its values (and the file writer knows the class by its address).
class SaveClass {
 public:
  struct Member {
    const char* name;
    NrbfMemberType type;
  };

  SaveClass(const char* className, const std::vector<Member>& members) {
    auto info = std::make_shared<engine::NrbfClassInfo>();
    info->className = className;
    info->libraryName = kSaveLibrary;
    for (const Member& member : members) {
      info->memberNames.emplace_back(member.name);
      info->memberTypes.push_back(member.type);
    }
    info_ = std::move(info);
  }

  /// A new object holding these values, one per member in order.
  NrbfObjectPtr New(std::vector<NrbfValue> values) const {
    return std::make_shared<NrbfObject>(info_, std::move(values));
  }

 private:
  std::shared_ptr<const engine::NrbfClassInfo> info_;
};

// The twelve members of PlayerStateBase, in the order BaseValues gives them.
const std::vector<SaveClass::Member>& BaseMembers() {
  static const std::vector<SaveClass::Member> members{{"name", NrbfMemberType::String()},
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

std::vector<NrbfValue> BaseValues(const PlayerStateBase& state) {
  using Writer = SaveGraphWriter;
  return {Writer::Text(state.name),
          Writer::Text(state.nickName),
          Writer::Text(state.dateTime),
          state.credits,
          state.crystals,
          state.scores,
          state.level,
          state.round,
          Writer::Text(state.firstVersion),
          Writer::Text(state.currentVersion),
          state.autoSave,
          state.roundFinished};
}

// A List of a save class. The kinds the save classes hold are each made once for all their lists.
NrbfObjectPtr NewList(const char* className, const std::vector<NrbfValue>& items) {
  static const NrbfList states(SaveClassType("PlayerState"));
  static const NrbfList turrets(SaveClassType("TurretState"));
  static const NrbfList campaigns(SaveClassType("CampaignState"));
  static const NrbfList scores(SaveClassType("RoundScores"));
  static const NrbfList tasks(SaveClassType("TaskState"));
  for (const NrbfList* list : {&states, &turrets, &campaigns, &scores, &tasks}) {
    if (list->ElementType().className == className) return list->New(items);
  }
  return NrbfList::Make(SaveClassType(className), items);
}

const NrbfList& TextList() {
  static const NrbfList list(NrbfMemberType::String());
  return list;
}

const SaveClass& PlayerStateListClass() {
  static const SaveClass saveClass("PlayerStateList", {{"stateList", ListType(SaveClassType("PlayerState"))}});
  return saveClass;
}

const SaveClass& PlayerStateClass() {
  static const SaveClass saveClass = [] {
    std::vector<SaveClass::Member> members{{"maxHealth", IntType()},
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
                                           {"tasks", ListType(SaveClassType("TaskState"))}};
    members.insert(members.end(), BaseMembers().begin(), BaseMembers().end());
    return SaveClass("PlayerState", members);
  }();
  return saveClass;
}

std::vector<SaveClass::Member> TurretMembers() {
  return {{"isEnabled", BoolType()},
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
}

const SaveClass& TurretStateClass() {
  static const SaveClass saveClass("TurretState", TurretMembers());
  return saveClass;
}

// The second campaign's turret lists its own field first, then the inherited turret fields.
const SaveClass& TurretState2Class() {
  static const SaveClass saveClass = [] {
    std::vector<SaveClass::Member> members{{"priorities", ListType(IntType())}};
    std::vector<SaveClass::Member> turret = TurretMembers();
    members.insert(members.end(), turret.begin(), turret.end());
    return SaveClass("TurretState2", members);
  }();
  return saveClass;
}

const SaveClass& ColorClass() {
  static const SaveClass saveClass("SerializableColor",
                                   {{"colorStore", NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Single)}});
  return saveClass;
}

const SaveClass& NotifierClass() {
  static const SaveClass saveClass("Notifier", {{"listTags", ListType(NrbfMemberType::String())}});
  return saveClass;
}

const SaveClass& SpawnerDataClass() {
  static const SaveClass saveClass("DynSpawnerData", {{"profileIndex", IntType()},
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
  return saveClass;
}

const SaveClass& CampaignClass() {
  static const SaveClass saveClass("CampaignState", {{"level", IntType()},
                                                     {"transitionStarted", BoolType()},
                                                     {"transitionFinished", BoolType()},
                                                     {"listScores", ListType(SaveClassType("RoundScores"))}});
  return saveClass;
}

const SaveClass& ScoresClass() {
  static const SaveClass saveClass("RoundScores", {{"round", IntType()},
                                                   {"scores", IntType()},
                                                   {"killed", IntType()},
                                                   {"accuracy", FloatType()},
                                                   {"time", FloatType()}});
  return saveClass;
}

const SaveClass& TaskClass() {
  static const SaveClass saveClass("TaskState", {{"name", NrbfMemberType::String()},
                                                 {"level", IntType()},
                                                 {"value", IntType()},
                                                 {"totalValue", IntType()}});
  return saveClass;
}

}  // namespace

NrbfValue SaveGraphWriter::Text(const NullableString& text) { return text ? NrbfValue(*text) : NrbfValue(); }

template <class T, class Build>
NrbfValue SaveGraphWriter::Once(const std::shared_ptr<T>& record, Build build) {
  if (!record) return {};
  if (NrbfObjectPtr* found = written_.Find(record.get())) return *found;
  // Remembered only once built: building adds the nested records, which moves the table's places.
  NrbfObjectPtr object = build(*record);
  *written_.Insert(record.get()).first = object;
  return object;
}

template <class T, class Map>
NrbfValue SaveGraphWriter::ListOf(const RecordList<T>& records, const char* elementClass, Map map) {
  if (!records) return {};
  std::vector<NrbfValue> items;
  items.reserve(records->size());
  for (const std::shared_ptr<T>& record : *records) items.push_back(map(record));
  return NewList(elementClass, items);
}

NrbfValue SaveGraphWriter::List(const PlayerStateList& list) {
  std::vector<NrbfValue> items;
  items.reserve(list.stateList.size());
  for (const PlayerStatePtr& state : list.stateList) items.push_back(State(state));
  return PlayerStateListClass().New({NewList("PlayerState", items)});
}

NrbfValue SaveGraphWriter::State(const PlayerStatePtr& state) {
  return Once(state, [this](const PlayerState& s) {
    std::vector<NrbfValue> values{
        s.maxHealth,
        s.maxLevel,
        s.maxRound,
        s.turretIndex,
        Notifier(s.notifier),
        s.lvlStationHull,
        s.lvlStationRegen,
        TurretList(s.listTurrets),
        SpawnerData(s.dynSpawner),
        ListOf(s.campaignStates, "CampaignState", [this](const CampaignStatePtr& c) { return Campaign(c); }),
        TurretList(s.inventory),
        ListOf(s.tasks, "TaskState", [this](const TaskStatePtr& t) { return Task(t); })};
    std::vector<NrbfValue> base = BaseValues(s);
    values.insert(values.end(), base.begin(), base.end());
    return PlayerStateClass().New(std::move(values));
  });
}

void SaveGraphWriter::AddBaseMembers(NrbfObject& object, const PlayerStateBase& state) {
  std::vector<NrbfValue> values = BaseValues(state);
  const std::vector<SaveClass::Member>& members = BaseMembers();
  for (size_t i = 0; i < members.size(); ++i) object.Add(members[i].name, members[i].type, values[i]);
}

NrbfValue SaveGraphWriter::Turret(const TurretStatePtr& turret) {
  return Once(turret, [this](const TurretState& t) {
    std::vector<NrbfValue> values{t.isEnabled,       Text(t.turretName), t.lvlAccuracy,         t.lvlDamage,
                                  t.lvlDPS,          t.lvlAmmoSpeed,     t.lvlAmmoTurningSpeed, t.lvlRotateSpeed,
                                  t.lvlFireRate,     t.lvlHeatCapacity,  t.lvlHeatPerShot,      t.lvlHeatPerSecond,
                                  Text(t.skinName),  t.useColor,         Color(t.skinColor),    Color(t.emissionColor),
                                  t.slotId};
    const auto* second = dynamic_cast<const TurretState2*>(&t);
    if (!second) return TurretStateClass().New(std::move(values));
    NrbfValue priorities;
    if (second->priorities) {
      std::vector<NrbfValue> items(second->priorities->begin(), second->priorities->end());
      priorities = NrbfList::Make(IntType(), items);
    }
    values.insert(values.begin(), priorities);
    return TurretState2Class().New(std::move(values));
  });
}

NrbfValue SaveGraphWriter::TurretList(const RecordList<TurretState>& turrets, const char* elementClass) {
  return ListOf(turrets, elementClass, [this](const TurretStatePtr& t) { return Turret(t); });
}

NrbfValue SaveGraphWriter::Color(const SerializableColorPtr& color) {
  return Once(color, [](const SerializableColor& c) {
    std::vector<float> store(c.colorStore.begin(), c.colorStore.end());
    return ColorClass().New({NrbfArray::MakeValues(store)});
  });
}

NrbfValue SaveGraphWriter::Notifier(const NotifierPtr& notifier) {
  return Once(notifier, [](const spacetd::Notifier& n) {
    NrbfValue tags;
    if (n.listTags()) {
      std::vector<NrbfValue> items;
      items.reserve(n.listTags()->size());
      for (const NullableString& tag : *n.listTags()) items.push_back(Text(tag));
      tags = TextList().New(items);
    }
    return NotifierClass().New({tags});
  });
}

NrbfValue SaveGraphWriter::SpawnerData(const DynSpawnerDataPtr& data) {
  return Once(data, [](const DynSpawnerData& d) {
    return SpawnerDataClass().New({d.profileIndex, d.difficult, d.prevRealDps, d.round, d.spawnPoints, d.goldMultiplier,
                                   d.goldFactor, d.hpInc, d.hpMultiplier, d.pointsBase, d.pointsMultiplier});
  });
}

NrbfValue SaveGraphWriter::Campaign(const CampaignStatePtr& state) {
  return Once(state, [this](const CampaignState& c) {
    return CampaignClass().New(
        {c.level, c.transitionStarted, c.transitionFinished,
         ListOf(c.listScores, "RoundScores", [this](const RoundScoresPtr& s) { return Scores(s); })});
  });
}

NrbfValue SaveGraphWriter::Scores(const RoundScoresPtr& scores) {
  return Once(scores, [](const RoundScores& s) {
    return ScoresClass().New({s.round, s.scores, s.killed, s.accuracy, s.time});
  });
}

NrbfValue SaveGraphWriter::Task(const TaskStatePtr& task) {
  return Once(task, [](const TaskState& t) {
    return TaskClass().New({Text(t.name), t.level, t.value, t.totalValue});
  });
}

}  // namespace spacetd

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

NrbfObjectPtr NewObject(const char* className) { return NrbfObject::Make(className, kSaveLibrary); }

}  // namespace

NrbfValue SaveGraphWriter::Text(const NullableString& text) { return text ? NrbfValue(*text) : NrbfValue(); }

template <class T, class Build>
NrbfValue SaveGraphWriter::Once(const std::shared_ptr<T>& record, Build build) {
  if (!record) return {};
  // Built into a reference, which (unlike an iterator) outlives the rehashes of nested records.
  auto [place, isNew] = written_.try_emplace(record.get());
  NrbfObjectPtr& slot = place->second;
  if (isNew) slot = build(*record);
  return slot;
}

template <class T, class Map>
NrbfValue SaveGraphWriter::ListOf(const RecordList<T>& records, const char* elementClass, Map map) {
  if (!records) return {};
  std::vector<NrbfValue> items;
  items.reserve(records->size());
  for (const std::shared_ptr<T>& record : *records) items.push_back(map(record));
  return NrbfList::Make(SaveClassType(elementClass), items);
}

NrbfValue SaveGraphWriter::List(const PlayerStateList& list) {
  auto object = NewObject("PlayerStateList");
  std::vector<NrbfValue> items;
  items.reserve(list.stateList.size());
  for (const PlayerStatePtr& state : list.stateList) items.push_back(State(state));
  object->Add("stateList", ListType(SaveClassType("PlayerState")), NrbfList::Make(SaveClassType("PlayerState"), items));
  return object;
}

NrbfValue SaveGraphWriter::State(const PlayerStatePtr& state) {
  return Once(state, [this](const PlayerState& s) {
    auto object = NewObject("PlayerState");
    object->Add("maxHealth", s.maxHealth).Add("maxLevel", s.maxLevel).Add("maxRound", s.maxRound);
    object->Add("turretIndex", s.turretIndex);
    object->Add("notifier", SaveClassType("Notifier"), Notifier(s.notifier));
    object->Add("lvlStationHull", s.lvlStationHull).Add("lvlStationRegen", s.lvlStationRegen);
    object->Add("listTurrets", ListType(SaveClassType("TurretState")), TurretList(s.listTurrets));
    object->Add("dynSpawner", SaveClassType("DynSpawnerData"), SpawnerData(s.dynSpawner));
    object->Add("campaignStates", ListType(SaveClassType("CampaignState")),
                ListOf(s.campaignStates, "CampaignState", [this](const CampaignStatePtr& c) { return Campaign(c); }));
    object->Add("inventory", ListType(SaveClassType("TurretState")), TurretList(s.inventory));
    object->Add("tasks", ListType(SaveClassType("TaskState")),
                ListOf(s.tasks, "TaskState", [this](const TaskStatePtr& t) { return Task(t); }));
    AddBaseMembers(*object, s);
    return object;
  });
}

void SaveGraphWriter::AddBaseMembers(NrbfObject& object, const PlayerStateBase& state) {
  object.Add("name", NrbfMemberType::String(), Text(state.name));
  object.Add("nickName", NrbfMemberType::String(), Text(state.nickName));
  object.Add("dateTime", NrbfMemberType::String(), Text(state.dateTime));
  object.Add("credits", state.credits).Add("crystals", state.crystals).Add("scores", state.scores);
  object.Add("level", state.level).Add("round", state.round);
  object.Add("firstVersion", NrbfMemberType::String(), Text(state.firstVersion));
  object.Add("currentVersion", NrbfMemberType::String(), Text(state.currentVersion));
  object.Add("autoSave", state.autoSave).Add("roundFinished", state.roundFinished);
}

NrbfValue SaveGraphWriter::Turret(const TurretStatePtr& turret) {
  return Once(turret, [this](const TurretState& t) {
    const auto* second = dynamic_cast<const TurretState2*>(&t);
    auto object = NewObject(second ? "TurretState2" : "TurretState");
    if (second) {
      NrbfValue priorities;
      if (second->priorities) {
        std::vector<NrbfValue> items(second->priorities->begin(), second->priorities->end());
        priorities = NrbfList::Make(NrbfMemberType::PrimitiveOf<int32_t>(), items);
      }
      object->Add("priorities", ListType(NrbfMemberType::PrimitiveOf<int32_t>()), priorities);
    }
    object->Add("isEnabled", t.isEnabled);
    object->Add("turretName", NrbfMemberType::String(), Text(t.turretName));
    object->Add("lvlAccuracy", t.lvlAccuracy).Add("lvlDamage", t.lvlDamage).Add("lvlDPS", t.lvlDPS);
    object->Add("lvlAmmoSpeed", t.lvlAmmoSpeed).Add("lvlAmmoTurningSpeed", t.lvlAmmoTurningSpeed);
    object->Add("lvlRotateSpeed", t.lvlRotateSpeed).Add("lvlFireRate", t.lvlFireRate);
    object->Add("lvlHeatCapacity", t.lvlHeatCapacity).Add("lvlHeatPerShot", t.lvlHeatPerShot);
    object->Add("lvlHeatPerSecond", t.lvlHeatPerSecond);
    object->Add("skinName", NrbfMemberType::String(), Text(t.skinName));
    object->Add("useColor", t.useColor);
    object->Add("skinColor", SaveClassType("SerializableColor"), Color(t.skinColor));
    object->Add("emissionColor", SaveClassType("SerializableColor"), Color(t.emissionColor));
    object->Add("slotId", t.slotId);
    return object;
  });
}

NrbfValue SaveGraphWriter::TurretList(const RecordList<TurretState>& turrets, const char* elementClass) {
  return ListOf(turrets, elementClass, [this](const TurretStatePtr& t) { return Turret(t); });
}

NrbfValue SaveGraphWriter::Color(const SerializableColorPtr& color) {
  return Once(color, [](const SerializableColor& c) {
    auto object = NewObject("SerializableColor");
    std::vector<float> store(c.colorStore.begin(), c.colorStore.end());
    object->Add("colorStore", NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Single), NrbfArray::MakeValues(store));
    return object;
  });
}

NrbfValue SaveGraphWriter::Notifier(const NotifierPtr& notifier) {
  return Once(notifier, [](const spacetd::Notifier& n) {
    auto object = NewObject("Notifier");
    NrbfValue tags;
    if (n.listTags()) {
      std::vector<NrbfValue> items;
      for (const NullableString& tag : *n.listTags()) items.push_back(Text(tag));
      tags = NrbfList::Make(NrbfMemberType::String(), items);
    }
    object->Add("listTags", ListType(NrbfMemberType::String()), tags);
    return object;
  });
}

NrbfValue SaveGraphWriter::SpawnerData(const DynSpawnerDataPtr& data) {
  return Once(data, [](const DynSpawnerData& d) {
    auto object = NewObject("DynSpawnerData");
    object->Add("profileIndex", d.profileIndex).Add("difficult", d.difficult).Add("prevRealDps", d.prevRealDps);
    object->Add("round", d.round).Add("spawnPoints", d.spawnPoints).Add("goldMultiplier", d.goldMultiplier);
    object->Add("goldFactor", d.goldFactor).Add("hpInc", d.hpInc).Add("hpMultiplier", d.hpMultiplier);
    object->Add("pointsBase", d.pointsBase).Add("pointsMultiplier", d.pointsMultiplier);
    return object;
  });
}

NrbfValue SaveGraphWriter::Campaign(const CampaignStatePtr& state) {
  return Once(state, [this](const CampaignState& c) {
    auto object = NewObject("CampaignState");
    object->Add("level", c.level).Add("transitionStarted", c.transitionStarted);
    object->Add("transitionFinished", c.transitionFinished);
    object->Add("listScores", ListType(SaveClassType("RoundScores")),
                ListOf(c.listScores, "RoundScores", [this](const RoundScoresPtr& s) { return Scores(s); }));
    return object;
  });
}

NrbfValue SaveGraphWriter::Scores(const RoundScoresPtr& scores) {
  return Once(scores, [](const RoundScores& s) {
    auto object = NewObject("RoundScores");
    object->Add("round", s.round).Add("scores", s.scores).Add("killed", s.killed);
    object->Add("accuracy", s.accuracy).Add("time", s.time);
    return object;
  });
}

NrbfValue SaveGraphWriter::Task(const TaskStatePtr& task) {
  return Once(task, [](const TaskState& t) {
    auto object = NewObject("TaskState");
    object->Add("name", NrbfMemberType::String(), Text(t.name));
    object->Add("level", t.level).Add("value", t.value).Add("totalValue", t.totalValue);
    return object;
  });
}

}  // namespace spacetd

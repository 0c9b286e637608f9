// SaveGraphReader: classes to records, member by member.
#include "frontend/SaveGraphReader.h"

#include <initializer_list>

#include "frontend/TurretState2.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfError.h"

namespace spacetd {

using engine::NrbfError;
using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

namespace {

void Expect(const NrbfObject& object, std::initializer_list<std::string_view> classNames) {
  for (std::string_view name : classNames) {
    if (object.ClassName() == name) return;
  }
  throw NrbfError("expected a " + std::string(*classNames.begin()) + ", found an object " + object.ClassName());
}

int Int(const NrbfObject& object, std::string_view member) { return object.Get<int32_t>(member); }
float Float(const NrbfObject& object, std::string_view member) { return object.Get<float>(member); }
bool Bool(const NrbfObject& object, std::string_view member) { return object.Get<bool>(member); }
NullableString Text(const NrbfObject& object, std::string_view member) { return object.GetNullableString(member); }

}  // namespace

template <class T, class Build>
std::shared_ptr<T> SaveGraphReader::Once(const NrbfObjectPtr& object, std::initializer_list<std::string_view> classNames,
                                         Build build) {
  if (!object) return nullptr;
  // The class is checked before the memo, so an object reached again under another type fails
  // instead of turning into the record it became the first time.
  Expect(*object, classNames);
  if (std::shared_ptr<void>* found = read_.Find(object.get())) return std::static_pointer_cast<T>(*found);
  std::shared_ptr<T> record = build(*object);
  *read_.Insert(object.get()).first = record;
  return record;
}

template <class T, class Map>
RecordList<T> SaveGraphReader::ListOf(const NrbfObject& owner, std::string_view member, Map map) {
  if (!owner.GetObject(member)) return std::nullopt;
  std::vector<std::shared_ptr<T>> records;
  for (const NrbfObjectPtr& item : owner.GetObjectList(member)) records.push_back(map(item));
  return records;
}

PlayerStateList SaveGraphReader::List(const NrbfValue& root) {
  NrbfObjectPtr object = root.AsObject();
  if (!object) throw NrbfError("the file holds " + root.Describe() + ", not a save list");
  Expect(*object, {"PlayerStateList"});
  PlayerStateList list;
  if (!object->GetObject("stateList")) return list;
  for (const NrbfObjectPtr& item : object->GetObjectList("stateList")) {
    if (PlayerStatePtr state = State(item)) list.stateList.push_back(state);
  }
  return list;
}

PlayerStatePtr SaveGraphReader::State(const NrbfObjectPtr& object) {
  return Once<PlayerState>(object, {"PlayerState"}, [this](const NrbfObject& o) {
    auto state = std::make_shared<PlayerState>();
    state->maxHealth = Int(o, "maxHealth");
    state->maxLevel = Int(o, "maxLevel");
    state->maxRound = Int(o, "maxRound");
    state->turretIndex = Int(o, "turretIndex");
    state->notifier = Notifier(o.GetObject("notifier"));
    state->lvlStationHull = Int(o, "lvlStationHull");
    state->lvlStationRegen = Int(o, "lvlStationRegen");
    state->listTurrets = TurretList(o, "listTurrets");
    state->dynSpawner = SpawnerData(o.GetObject("dynSpawner"));
    state->campaignStates = ListOf<CampaignState>(o, "campaignStates", [this](const NrbfObjectPtr& c) { return Campaign(c); });
    state->inventory = TurretList(o, "inventory");
    state->tasks = ListOf<TaskState>(o, "tasks", [this](const NrbfObjectPtr& t) { return Task(t); });
    ReadBaseMembers(o, *state);
    return state;
  });
}

void SaveGraphReader::ReadBaseMembers(const NrbfObject& o, PlayerStateBase& state) {
  state.name = Text(o, "name");
  state.nickName = Text(o, "nickName");
  state.dateTime = Text(o, "dateTime");
  state.credits = Int(o, "credits");
  state.crystals = Int(o, "crystals");
  state.scores = Int(o, "scores");
  state.level = Int(o, "level");
  state.round = Int(o, "round");
  state.firstVersion = Text(o, "firstVersion");
  state.currentVersion = Text(o, "currentVersion");
  state.autoSave = Bool(o, "autoSave");
  state.roundFinished = Bool(o, "roundFinished");
}

TurretStatePtr SaveGraphReader::Turret(const NrbfObjectPtr& object) {
  return Once<TurretState>(object, {"TurretState", "TurretState2"}, [this](const NrbfObject& o) {
    TurretStatePtr turret;
    if (o.ClassName() == "TurretState2") {
      auto second = std::make_shared<TurretState2>();
      if (o.GetObject("priorities")) {
        second->priorities.emplace();
        for (const NrbfValue& item : o.GetList("priorities")) {
          const int32_t* priority = item.As<int32_t>();
          if (!priority) throw NrbfError("TurretState2.priorities holds " + item.Describe());
          second->priorities->push_back(*priority);
        }
      }
      turret = second;
    } else {
      turret = std::make_shared<TurretState>();
    }
    turret->isEnabled = Bool(o, "isEnabled");
    turret->turretName = Text(o, "turretName");
    turret->lvlAccuracy = Int(o, "lvlAccuracy");
    turret->lvlDamage = Int(o, "lvlDamage");
    turret->lvlDPS = Int(o, "lvlDPS");
    turret->lvlAmmoSpeed = Int(o, "lvlAmmoSpeed");
    turret->lvlAmmoTurningSpeed = Int(o, "lvlAmmoTurningSpeed");
    turret->lvlRotateSpeed = Int(o, "lvlRotateSpeed");
    turret->lvlFireRate = Int(o, "lvlFireRate");
    turret->lvlHeatCapacity = Int(o, "lvlHeatCapacity");
    turret->lvlHeatPerShot = Int(o, "lvlHeatPerShot");
    turret->lvlHeatPerSecond = Int(o, "lvlHeatPerSecond");
    turret->skinName = Text(o, "skinName");
    turret->useColor = Bool(o, "useColor");
    turret->skinColor = Color(o.GetObject("skinColor"));
    turret->emissionColor = Color(o.GetObject("emissionColor"));
    turret->slotId = Int(o, "slotId");
    return turret;
  });
}

RecordList<TurretState> SaveGraphReader::TurretList(const NrbfObject& owner, std::string_view member) {
  return ListOf<TurretState>(owner, member, [this](const NrbfObjectPtr& t) { return Turret(t); });
}

SerializableColorPtr SaveGraphReader::Color(const NrbfObjectPtr& object) {
  return Once<SerializableColor>(object, {"SerializableColor"}, [](const NrbfObject& o) {
    std::vector<float> store = o.GetValues<float>("colorStore");
    if (store.size() != 4) {
      throw NrbfError("SerializableColor.colorStore holds " + std::to_string(store.size()) + " values, not 4");
    }
    auto color = std::make_shared<SerializableColor>();
    for (size_t i = 0; i < 4; ++i) color->colorStore[i] = store[i];
    return color;
  });
}

NotifierPtr SaveGraphReader::Notifier(const NrbfObjectPtr& object) {
  return Once<spacetd::Notifier>(object, {"Notifier"}, [](const NrbfObject& o) {
    auto notifier = std::make_shared<spacetd::Notifier>();
    notifier->SetListTags(TextList(o, "listTags"));
    return notifier;
  });
}

DynSpawnerDataPtr SaveGraphReader::SpawnerData(const NrbfObjectPtr& object) {
  return Once<DynSpawnerData>(object, {"DynSpawnerData"}, [](const NrbfObject& o) {
    auto data = std::make_shared<DynSpawnerData>();
    data->profileIndex = Int(o, "profileIndex");
    data->difficult = Float(o, "difficult");
    data->prevRealDps = Float(o, "prevRealDps");
    data->round = Int(o, "round");
    data->spawnPoints = Float(o, "spawnPoints");
    data->goldMultiplier = Float(o, "goldMultiplier");
    data->goldFactor = Float(o, "goldFactor");
    data->hpInc = Float(o, "hpInc");
    data->hpMultiplier = Float(o, "hpMultiplier");
    data->pointsBase = Float(o, "pointsBase");
    data->pointsMultiplier = Float(o, "pointsMultiplier");
    return data;
  });
}

CampaignStatePtr SaveGraphReader::Campaign(const NrbfObjectPtr& object) {
  return Once<CampaignState>(object, {"CampaignState"}, [this](const NrbfObject& o) {
    auto state = std::make_shared<CampaignState>();
    state->level = Int(o, "level");
    state->transitionStarted = Bool(o, "transitionStarted");
    state->transitionFinished = Bool(o, "transitionFinished");
    state->listScores = ListOf<RoundScores>(o, "listScores", [this](const NrbfObjectPtr& s) { return Scores(s); });
    return state;
  });
}

RoundScoresPtr SaveGraphReader::Scores(const NrbfObjectPtr& object) {
  return Once<RoundScores>(object, {"RoundScores"}, [](const NrbfObject& o) {
    return RoundScores::Create(Int(o, "round"), Int(o, "scores"), Int(o, "killed"), Float(o, "accuracy"),
                               Float(o, "time"));
  });
}

TaskStatePtr SaveGraphReader::Task(const NrbfObjectPtr& object) {
  return Once<TaskState>(object, {"TaskState"}, [](const NrbfObject& o) {
    return std::make_shared<TaskState>(Text(o, "name"), Int(o, "level"), Int(o, "value"), Int(o, "totalValue"));
  });
}

std::optional<std::vector<NullableString>> SaveGraphReader::TextList(const NrbfObject& owner, std::string_view member) {
  if (!owner.GetObject(member)) return std::nullopt;
  std::vector<NullableString> texts;
  for (const NrbfValue& item : owner.GetList(member)) {
    if (!item.IsNull() && !item.IsString()) {
      throw NrbfError(owner.ClassName() + "." + std::string(member) + " holds " + item.Describe());
    }
    texts.push_back(item.IsNull() ? NullableString() : NullableString(*item.AsString()));
  }
  return texts;
}

}  // namespace spacetd

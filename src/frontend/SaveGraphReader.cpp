// SaveGraphReader: classes to records, member by member.
#include "frontend/SaveGraphReader.h"

#include <algorithm>
#include <initializer_list>
#include <span>

#include "core/TurretState2.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfError.h"

namespace spacetd {

using engine::NrbfArrayPtr;
using engine::NrbfError;
using engine::NrbfObject;
using engine::NrbfObjectPtr;
using engine::NrbfValue;

namespace {

// Rebuilds save records from a deserialized object graph by recursive descent. Each mapping hands
// its object to Once, which checks the class name, returns the record already made for that
// object, or runs the mapping's build function. The build reads its fields through a Members view
// and calls other mappings for nested objects. The reader's two tables, finished records and
// remembered member positions, are keyed by raw addresses, so the graph must stay alive and
// unchanged while one reader works on it.
const NrbfObjectPtr kNoObject;

// Compares the class name only and ignores the library. The first name also serves the error text,
// so the list must not be empty.
void Expect(const NrbfObject& object, std::initializer_list<std::string_view> classNames) {
  for (std::string_view name : classNames) {
    if (object.ClassName() == name) return;
  }
  throw NrbfError("expected a " + std::string(*classNames.begin()) + ", found an object " + object.ClassName());
}

// Gives a reference into the value itself, or to the static null pointer when it holds no object,
// so nothing is copied and the result lives as long as the value. Null and non-object values look
// alike here; a caller that must tell them apart checks the type first.
const NrbfObjectPtr& ObjectOf(const NrbfValue& value) {
  const NrbfObjectPtr* object = std::get_if<NrbfObjectPtr>(&value.Raw());
  return object ? *object : kNoObject;
}

// The first _size items of a sound List whose items are not primitives, borrowed from the graph;
// nullopt for anything else, which NrbfObject's list getters copy out or reject.
std::optional<std::span<const NrbfValue>> BorrowedItems(const NrbfObject& list) {
  // A .NET List keeps spare room in its array, so _size decides how many items count: with _size 3
  // and an array of 4, the span covers the first 3.
  const NrbfValue* size = list.Find("_size");
  const NrbfValue* items = list.Find("_items");
  if (!size || !items) return std::nullopt;
  const int32_t* count = size->As<int32_t>();
  const NrbfArrayPtr* array = std::get_if<NrbfArrayPtr>(&items->Raw());
  if (!count || !array || (*array)->Rank() != 1 || (*array)->HoldsPrimitives()) return std::nullopt;
  const std::vector<NrbfValue>& values = (*array)->Items();
  // The negative test has to come before the cast, since -1 as a size_t would be a huge count. An
  // array whose stored items do not match its declared size is not borrowed either.
  if (*count < 0 || values.size() != (*array)->Size() || static_cast<size_t>(*count) > values.size()) {
    return std::nullopt;
  }
  return std::span<const NrbfValue>(values.data(), static_cast<size_t>(*count));
}

}  // namespace

// A mapping asks for the same members in the same order of every instance of a class, so the
// k-th request first tries where the k-th member sat in the last instance of the description,
// and only a miss searches the names. Values of the expected type are read in place; anything
// else goes through NrbfObject's getters, which throw their usual errors.
class SaveGraphReader::Members {
 public:
  /// Without positions, every request searches the names.
  Members(const NrbfObject& object, std::vector<int>* positions) : object_(object), positions_(positions) {}
  const NrbfObject& Object() const { return object_; }

  int Int(std::string_view name) { return Get<int32_t>(name); }
  float Float(std::string_view name) { return Get<float>(name); }
  bool Bool(std::string_view name) { return Get<bool>(name); }
  NullableString Text(std::string_view name) {
    // A null member gives nullopt, while an empty string stays a string, so the two remain
    // distinct in the record.
    if (const NrbfValue* value = Find(name)) {
      if (value->IsNull()) return std::nullopt;
      if (const std::string* text = value->AsString()) return *text;
    }
    return object_.GetNullableString(name);
  }
  /// An object member, or a null pointer for null.
  const NrbfObjectPtr& ObjectMember(std::string_view name) {
    if (const NrbfValue* value = Find(name)) {
      if (value->IsNull()) return kNoObject;
      if (const NrbfObjectPtr* object = std::get_if<NrbfObjectPtr>(&value->Raw())) return *object;
    }
    object_.GetObject(name);  // throws: the member is missing or holds something else
    return kNoObject;
  }
  /// Calls visit(item) for each item of a List-of-objects member, null items as null pointers;
  /// false when the member itself is null.
  template <class Visit>
  bool ForEachObject(std::string_view name, Visit visit) {
    // A null list returns false and an empty one returns true without a visit, which lets ListOf
    // keep null and empty apart.
    const NrbfObjectPtr& list = ObjectMember(name);
    if (!list) return false;
    std::optional<std::span<const NrbfValue>> items = BorrowedItems(*list);
    // All items are checked before the first visit, so the fallback below starts from nothing and
    // no item is visited twice.
    bool objects = items && std::all_of(items->begin(), items->end(),
                                        [](const NrbfValue& item) { return item.IsNull() || item.IsObject(); });
    if (!objects) {
      for (const NrbfObjectPtr& item : object_.GetObjectList(name)) visit(item);
      return true;
    }
    for (const NrbfValue& item : *items) visit(ObjectOf(item));
    return true;
  }

 private:
  template <engine::NrbfPrimitiveType T>
  T Get(std::string_view name) {
    if (const NrbfValue* value = Find(name)) {
      if (const T* primitive = value->template As<T>()) return *primitive;
    }
    return object_.Get<T>(name);
  }
  const NrbfValue* Find(std::string_view name) {
    const std::vector<std::string>& names = object_.Info()->memberNames;
    // Counts each request, found or not. A mapping that skipped a read for some instances would
    // shift the later requests: the name comparison still keeps the values right, but those reads
    // would fall back to a search.
    size_t request = asked_++;
    if (positions_ && request < positions_->size()) {
      int guess = (*positions_)[request];
      // The guess comes from an earlier instance, so it is bounded by both the name list and this
      // object's own member count before either is indexed, and it is used only if the name there
      // matches.
      if (guess >= 0 && static_cast<size_t>(guess) < std::min(names.size(), object_.MemberCount()) &&
          names[guess] == name) {
        return &object_.Value(guess);
      }
    }
    int index = object_.Info()->IndexOf(name);
    if (positions_) {
      // New places start at -1, which never passes as a guess. A name that was not found is stored
      // as -1 too, so the next instance searches for it again.
      if (request >= positions_->size()) positions_->resize(request + 1, -1);
      (*positions_)[request] = index;
    }
    // A null result sends the caller to the NrbfObject getter, which reports the error.
    if (index < 0 || static_cast<size_t>(index) >= object_.MemberCount()) return nullptr;
    return &object_.Value(index);
  }

  const NrbfObject& object_;
  std::vector<int>* positions_;
  size_t asked_ = 0;
};

// Creates an empty entry at the first instance of a description. The key is the description's
// address and not the class name, so two descriptions of the same class keep separate positions.
// An unordered_map leaves its elements in place when it grows, so a mapping's pointer stays valid
// while nested mappings add entries.
std::vector<int>& SaveGraphReader::Positions(const NrbfObject& object) { return positions_[object.Info().get()]; }

// Every mapping passes through here, so a null object becomes a null record and an object met
// twice yields the same shared_ptr.
template <class T, class Build>
std::shared_ptr<T> SaveGraphReader::Once(const NrbfObjectPtr& object, std::initializer_list<std::string_view> classNames,
                                         Build build) {
  if (!object) return nullptr;
  // The class is checked before the memo, so an object reached again under another type fails
  // instead of turning into the record it became the first time.
  Expect(*object, classNames);
  if (std::shared_ptr<void>* found = read_.Find(object.get())) return std::static_pointer_cast<T>(*found);
  // The result is converted to shared_ptr<T> before it is stored as void, so the cast back to T
  // above is exact even when build made a derived TurretState2. The entry is added only after
  // build returns, so a throw leaves none. That order works because the mappings nest one way,
  // such as PlayerState to TurretState to SerializableColor, and a build never comes back to its
  // own object.
  std::shared_ptr<T> record = build(*object);
  *read_.Insert(object.get()).first = record;
  return record;
}

// Null items are kept as null pointers, so places in the list do not shift: three items with a
// null in the middle give three records. A null member gives nullopt, not an empty list.
template <class T, class Map>
RecordList<T> SaveGraphReader::ListOf(Members& owner, std::string_view member, Map map) {
  std::vector<std::shared_ptr<T>> records;
  if (!owner.ForEachObject(member, [&](const NrbfObjectPtr& item) { records.push_back(map(item)); })) {
    return std::nullopt;
  }
  return records;
}

PlayerStateList SaveGraphReader::List(const NrbfValue& root) {
  const NrbfObjectPtr& object = ObjectOf(root);
  // ObjectOf returns null for a null root and for one of another kind, so both end in this error,
  // with Describe telling which it was.
  if (!object) throw NrbfError("the file holds " + root.Describe() + ", not a save list");
  Expect(*object, {"PlayerStateList"});
  PlayerStateList list;
  // There is one list per file, so remembering positions would gain nothing.
  Members members(*object, nullptr);
  // The returned flag is ignored: a null stateList gives the same empty list as one without items.
  members.ForEachObject("stateList", [&](const NrbfObjectPtr& item) {
    if (PlayerStatePtr state = State(item)) list.stateList.push_back(state);
  });
  return list;
}

PlayerStatePtr SaveGraphReader::State(const NrbfObjectPtr& object) {
  return Once<PlayerState>(object, {"PlayerState"}, [this](const NrbfObject& o) {
    // The Members view is made anew for each object, so its request count starts at 0, while the
    // positions it uses are shared with the other objects of this description.
    Members m(o, &Positions(o));
    auto state = std::make_shared<PlayerState>();
    state->maxHealth = m.Int("maxHealth");
    state->maxLevel = m.Int("maxLevel");
    state->maxRound = m.Int("maxRound");
    state->turretIndex = m.Int("turretIndex");
    state->notifier = Notifier(m.ObjectMember("notifier"));
    state->lvlStationHull = m.Int("lvlStationHull");
    state->lvlStationRegen = m.Int("lvlStationRegen");
    // listTurrets and inventory go through the same record table, so a turret object found in both
    // becomes one record shared by both lists.
    state->listTurrets = TurretList(m, "listTurrets");
    state->dynSpawner = SpawnerData(m.ObjectMember("dynSpawner"));
    state->campaignStates = ListOf<CampaignState>(m, "campaignStates", [this](const NrbfObjectPtr& c) { return Campaign(c); });
    state->inventory = TurretList(m, "inventory");
    state->tasks = ListOf<TaskState>(m, "tasks", [this](const NrbfObjectPtr& t) { return Task(t); });
    // Continues with the same view, so after the twelve reads above "name" is request 12. A fresh
    // view with the same positions would count from 0 again and overwrite the places of the first
    // members.
    ReadBaseMembers(m, *state);
    return state;
  });
}

// Being static, this overload has no reader to keep positions in, so each of its requests searches
// the names.
void SaveGraphReader::ReadBaseMembers(const NrbfObject& o, PlayerStateBase& state) {
  Members members(o, nullptr);
  ReadBaseMembers(members, state);
}

void SaveGraphReader::ReadBaseMembers(Members& m, PlayerStateBase& state) {
  state.name = m.Text("name");
  state.nickName = m.Text("nickName");
  state.dateTime = m.Text("dateTime");
  state.credits = m.Int("credits");
  state.crystals = m.Int("crystals");
  state.scores = m.Int("scores");
  state.level = m.Int("level");
  state.round = m.Int("round");
  state.firstVersion = m.Text("firstVersion");
  state.currentVersion = m.Text("currentVersion");
  state.autoSave = m.Bool("autoSave");
  state.roundFinished = m.Bool("roundFinished");
}

TurretStatePtr SaveGraphReader::Turret(const NrbfObjectPtr& object) {
  // The two classes have descriptions of their own, so their differing member orders do not
  // disturb each other's positions.
  return Once<TurretState>(object, {"TurretState", "TurretState2"}, [this](const NrbfObject& o) {
    Members m(o, &Positions(o));
    TurretStatePtr turret;
    if (o.ClassName() == "TurretState2") {
      auto second = std::make_shared<TurretState2>();
      // A null list leaves priorities unset, while an empty one sets it to an empty vector. These
      // reads go through the object and not the view, so isEnabled is request 0 for both classes.
      if (o.GetObject("priorities")) {
        second->priorities.emplace();
        for (const NrbfValue& item : o.GetList("priorities")) {
          const int32_t* priority = item.As<int32_t>();
          if (!priority) throw NrbfError("TurretState2.priorities holds " + item.Describe());
          second->priorities->push_back(*priority);
        }
      }
      // From here both kinds are filled through the base pointer, so the shared fields are mapped
      // in one place.
      turret = second;
    } else {
      turret = std::make_shared<TurretState>();
    }
    turret->isEnabled = m.Bool("isEnabled");
    turret->turretName = m.Text("turretName");
    turret->lvlAccuracy = m.Int("lvlAccuracy");
    turret->lvlDamage = m.Int("lvlDamage");
    turret->lvlDPS = m.Int("lvlDPS");
    turret->lvlAmmoSpeed = m.Int("lvlAmmoSpeed");
    turret->lvlAmmoTurningSpeed = m.Int("lvlAmmoTurningSpeed");
    turret->lvlRotateSpeed = m.Int("lvlRotateSpeed");
    turret->lvlFireRate = m.Int("lvlFireRate");
    turret->lvlHeatCapacity = m.Int("lvlHeatCapacity");
    turret->lvlHeatPerShot = m.Int("lvlHeatPerShot");
    turret->lvlHeatPerSecond = m.Int("lvlHeatPerSecond");
    turret->skinName = m.Text("skinName");
    turret->useColor = m.Bool("useColor");
    turret->skinColor = Color(m.ObjectMember("skinColor"));
    turret->emissionColor = Color(m.ObjectMember("emissionColor"));
    turret->slotId = m.Int("slotId");
    return turret;
  });
}

RecordList<TurretState> SaveGraphReader::TurretList(const NrbfObject& owner, std::string_view member) {
  Members members(owner, nullptr);
  return TurretList(members, member);
}

RecordList<TurretState> SaveGraphReader::TurretList(Members& owner, std::string_view member) {
  return ListOf<TurretState>(owner, member, [this](const NrbfObjectPtr& t) { return Turret(t); });
}

SerializableColorPtr SaveGraphReader::Color(const NrbfObjectPtr& object) {
  return Once<SerializableColor>(object, {"SerializableColor"}, [](const NrbfObject& o) {
    // The count is checked before the copy, because the loop below reads exactly four places.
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
  // The class is named with its namespace because inside the reader plain Notifier means this
  // method.
  return Once<spacetd::Notifier>(object, {"Notifier"}, [](const NrbfObject& o) {
    auto notifier = std::make_shared<spacetd::Notifier>();
    notifier->SetListTags(TextList(o, "listTags"));
    return notifier;
  });
}

DynSpawnerDataPtr SaveGraphReader::SpawnerData(const NrbfObjectPtr& object) {
  return Once<DynSpawnerData>(object, {"DynSpawnerData"}, [this](const NrbfObject& o) {
    Members m(o, &Positions(o));
    auto data = std::make_shared<DynSpawnerData>();
    data->profileIndex = m.Int("profileIndex");
    data->difficult = m.Float("difficult");
    data->prevRealDps = m.Float("prevRealDps");
    data->round = m.Int("round");
    data->spawnPoints = m.Float("spawnPoints");
    data->goldMultiplier = m.Float("goldMultiplier");
    data->goldFactor = m.Float("goldFactor");
    data->hpInc = m.Float("hpInc");
    data->hpMultiplier = m.Float("hpMultiplier");
    data->pointsBase = m.Float("pointsBase");
    data->pointsMultiplier = m.Float("pointsMultiplier");
    return data;
  });
}

CampaignStatePtr SaveGraphReader::Campaign(const NrbfObjectPtr& object) {
  return Once<CampaignState>(object, {"CampaignState"}, [this](const NrbfObject& o) {
    Members m(o, &Positions(o));
    auto state = std::make_shared<CampaignState>();
    state->level = m.Int("level");
    state->transitionStarted = m.Bool("transitionStarted");
    state->transitionFinished = m.Bool("transitionFinished");
    state->listScores = ListOf<RoundScores>(m, "listScores", [this](const NrbfObjectPtr& s) { return Scores(s); });
    return state;
  });
}

RoundScoresPtr SaveGraphReader::Scores(const NrbfObjectPtr& object) {
  return Once<RoundScores>(object, {"RoundScores"}, [this](const NrbfObject& o) {
    Members m(o, &Positions(o));
    // C++ does not fix the order in which arguments are evaluated, so the requests may come in
    // another order than written. Each is matched by name, so the values still reach the right
    // parameters.
    return RoundScores::Create(m.Int("round"), m.Int("scores"), m.Int("killed"), m.Float("accuracy"),
                               m.Float("time"));
  });
}

TaskStatePtr SaveGraphReader::Task(const NrbfObjectPtr& object) {
  return Once<TaskState>(object, {"TaskState"}, [this](const NrbfObject& o) {
    Members m(o, &Positions(o));
    return std::make_shared<TaskState>(m.Text("name"), m.Int("level"), m.Int("value"), m.Int("totalValue"));
  });
}

std::optional<std::vector<NullableString>> SaveGraphReader::TextList(const NrbfObject& owner, std::string_view member) {
  NrbfObjectPtr list = owner.GetObject(member);
  if (!list) return std::nullopt;
  // Declared outside the branch because items may point into it until the loop below ends.
  std::vector<NrbfValue> copied;
  std::optional<std::span<const NrbfValue>> items = BorrowedItems(*list);
  if (!items) {
    copied = owner.GetList(member);
    items = copied;
  }
  std::vector<NullableString> texts;
  texts.reserve(items->size());
  for (const NrbfValue& item : *items) {
    // Null texts are accepted and kept as nullopt in their place; any other kind of item stops the
    // read.
    if (!item.IsNull() && !item.IsString()) {
      throw NrbfError(owner.ClassName() + "." + std::string(member) + " holds " + item.Describe());
    }
    texts.push_back(item.IsNull() ? NullableString() : NullableString(*item.AsString()));
  }
  return texts;
}

}  // namespace spacetd

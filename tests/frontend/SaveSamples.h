// Sample save lists shared by the save tests, built exactly as mono/SaveTool.cs builds them, and
// the text form that SaveTool prints, so a list read or written by either side can be compared.
#pragma once
#include <charconv>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/PlayerStateList.h"
#include "core/TurretState2.h"

namespace spacetd::test {

// Each call makes a separate object. To share a colour between turrets, pass the same pointer on;
// two calls with equal values would print as two colours.
inline SerializableColorPtr MakeColor(float r, float g, float b, float a) {
  auto color = std::make_shared<SerializableColor>();
  color->colorStore = {r, g, b, a};
  return color;
}

// Builds an enabled turret. Its colours are stored as the given pointers, so turrets that receive
// the same pointer share the object, and a null pointer means no colour.
inline TurretStatePtr MakeTurret(const std::string& name, int first, NullableString skin, SerializableColorPtr skinColor,
                                 SerializableColorPtr emission, int slot) {
  auto turret = std::make_shared<TurretState>();
  turret->isEnabled = true;
  turret->turretName = name;
  // Ten consecutive values make two swapped level fields visible in the printed text. A first of 1
  // gives 1 to 10, and a first of 5 gives 5 to 14.
  turret->SetLevels({first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7, first + 8,
                     first + 9});
  // The flag depends only on whether a skin name is given, not on the colours.
  turret->useColor = skin.has_value();
  turret->skinName = std::move(skin);
  turret->skinColor = std::move(skinColor);
  turret->emissionColor = std::move(emission);
  turret->slotId = slot;
  return turret;
}

// Passing nullopt gives a notifier that has no list, which prints as a count of null; an empty
// vector prints as 0.
inline NotifierPtr MakeNotifier(std::optional<std::vector<NullableString>> tags) {
  auto notifier = std::make_shared<Notifier>();
  notifier->SetListTags(std::move(tags));
  return notifier;
}

// A manual first-campaign save: Cyrillic texts, a colour shared by two turrets and the inventory,
// an empty slot, best rounds, an inventory and tasks.
inline PlayerStatePtr CampaignSample() {
  // The printer writes this colour's values once, at stateList[0].listTurrets[0].skinColor; its
  // later uses print "same as" followed by that path. A reader or writer that duplicated the
  // object would fail the text comparison.
  SerializableColorPtr gold = MakeColor(1.0f, 0.5f, 0.0f, 1.0f);
  // These fractions are exact in binary, so their short decimal forms leave no rounding for the
  // two sides to disagree on. Keep to such values when adding floats to the samples.
  SerializableColorPtr glow = MakeColor(0.25f, 0.75f, 1.0f, 0.5f);
  auto s = std::make_shared<PlayerState>();
  // Cyrillic letters take two bytes each in UTF-8, so a string length counted in characters
  // instead of bytes would show up here.
  s->name = "Моё сохранение";
  s->nickName = "Пилот";
  s->dateTime = "2024-03-01 12:30:00";
  s->credits = 1500;
  s->crystals = 40;
  s->scores = 98765;
  s->level = 2;
  s->round = 5;
  s->firstVersion = "1.2";
  s->currentVersion = "1.3";
  s->maxHealth = 1000;
  s->maxLevel = 3;
  s->maxRound = 1;
  s->turretIndex = 1;
  s->notifier = MakeNotifier(std::vector<NullableString>{"event_Начало", "turret_Hydra", "skin_Gold"});
  s->lvlStationHull = 2;
  s->lvlStationRegen = 1;
  // The middle entry is a default-built record, not a null pointer, so it prints a full block of
  // lines.
  s->listTurrets = std::vector<TurretStatePtr>{MakeTurret("Hydra", 1, "Золото", gold, glow, 0),
                                               std::make_shared<TurretState>(),
                                               MakeTurret("Зевс", 0, "Gold", gold, nullptr, 0)};
  auto first = std::make_shared<CampaignState>();
  first->listScores = std::vector<RoundScoresPtr>{RoundScores::Create(0, 120, 14, 0.875f, 61.5f),
                                                  RoundScores::Create(1, -3, 0, 0.0f, 0.25f)};
  auto second = std::make_shared<CampaignState>();
  second->level = 1;
  second->transitionStarted = true;
  s->campaignStates = std::vector<CampaignStatePtr>{first, second};
  // This Hydra has the same name, levels and colours as the first mounted one but is a separate
  // record in slot 1. It prints in full, and only its colours refer back.
  s->inventory = std::vector<TurretStatePtr>{MakeTurret("Hydra", 1, "Золото", gold, glow, 1),
                                             MakeTurret("MAC", 2, std::nullopt, nullptr, nullptr, 0)};
  // The second task has no name, which covers a null string inside a record that does exist.
  s->tasks = std::vector<TaskStatePtr>{std::make_shared<TaskState>("KillFighters", 2, 30, 250),
                                       std::make_shared<TaskState>(std::nullopt, 0, 0, 0)};
  return s;
}

// A survival autosave: nulls where a save may have them.
inline PlayerStatePtr SurvivalSample() {
  auto s = std::make_shared<PlayerState>();
  s->name = "Before start";
  s->dateTime = "2024-02-29 23:59:59";
  // A negative number and the largest 32-bit int check the sign and the full width of the integer
  // fields.
  s->credits = -7;
  s->scores = 2147483647;
  s->round = 7;
  s->currentVersion = "1.3";
  s->autoSave = true;
  s->roundFinished = true;
  s->notifier = MakeNotifier(std::nullopt);
  s->listTurrets = std::vector<TurretStatePtr>{MakeTurret("Ladybug", 5, std::nullopt, nullptr, nullptr, 0)};
  // The values below are assigned by position, so they depend on the member order of
  // DynSpawnerData. All eleven differ, which lets a swapped pair show in the output.
  auto d = std::make_shared<DynSpawnerData>();
  *d = DynSpawnerData{1, 12.5f, 33.25f, 7, 21.0f, 1.5f, 0.25f, 10.0f, 1.25f, 2.0f, 1.125f};
  s->dynSpawner = d;
  // An empty list is not the same as an absent one: the first prints a count of 0, the second
  // null.
  s->tasks = std::vector<TaskStatePtr>{};
  return s;
}

// The smallest filled save: one record whose lists are present but empty.
inline PlayerStatePtr SingleSample() {
  auto s = std::make_shared<PlayerState>();
  s->name = "Solo";
  s->nickName = "A";
  s->dateTime = "2023-12-31 08:00:00";
  s->notifier = std::make_shared<Notifier>();
  s->listTurrets = std::vector<TurretStatePtr>{};
  s->tasks = std::vector<TaskStatePtr>{};
  return s;
}

/// "full", "single" or "empty", as SaveTool.cs names them.
inline PlayerStateList SampleList(const std::string& name) {
  // "empty" has no branch of its own; it is what remains when neither name matches. A misspelt
  // name therefore also yields an empty list, without an error.
  PlayerStateList list;
  if (name == "full") list.stateList = {CampaignSample(), SurvivalSample()};
  if (name == "single") list.stateList = {SingleSample()};
  return list;
}

// [SECTION] The text form of SaveTool.cs (Printer)

class SavePrinter {
 public:
  static std::string Print(const PlayerStateList& list) {
    // A new printer for each call starts with nothing seen, so "same as" lines refer only to paths
    // within this list.
    SavePrinter printer;
    printer.Line("stateList.count", std::to_string(list.stateList.size()));
    for (size_t i = 0; i < list.stateList.size(); ++i) printer.State("stateList[" + std::to_string(i) + "]", list.stateList[i]);
    return printer.out_.str();
  }

 private:
  // Returns nothing, which lets the void methods below write "null" and leave in a single return
  // statement.
  void Line(const std::string& path, const std::string& value) { out_ << path << "=" << value << "\n"; }
  // The quotes keep a missing text apart from a text that reads null. Quotes inside the text are
  // not escaped.
  static std::string Text(const NullableString& text) { return text ? "\"" + *text + "\"" : "null"; }
  static std::string Flag(bool value) { return value ? "true" : "false"; }
  static std::string Number(float value) {
    char text[32];
    // Without a format argument, to_chars writes the shortest digits that read back as the same
    // float, whatever the locale: 1.0f becomes 1 and 0.875f becomes 0.875. It adds no terminating
    // zero, so the string is built from the returned end pointer.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
  }
  static std::string Join(std::initializer_list<std::string> parts) {
    std::string text;
    // The space is added only once text holds something, so an empty leading part would lose its
    // separator. Text, Flag, N and Number always return at least one character.
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
  }
  static std::string N(int value) { return std::to_string(value); }

  // Records are matched by address, not by value. The first visit stores the path and returns
  // false, so the caller prints the fields; a later visit writes the reference line and returns
  // true, so the caller stops. Equal but separate records are both printed in full.
  bool Again(const std::string& path, const void* record) {
    for (const auto& [seen, where] : seen_) {
      if (seen == record) {
        Line(path, "same as " + where);
        return true;
      }
    }
    seen_.emplace_back(record, path);
    return false;
  }

  template <class List>
  bool Count(const std::string& path, const List& list) {
    // The result says whether the list exists, not whether it has entries. Callers may dereference
    // it after true, and an empty list just runs their loops zero times.
    Line(path + ".count", list ? std::to_string(list->size()) : "null");
    return list.has_value();
  }

  void State(const std::string& path, const PlayerStatePtr& s) {
    // The null check has to come before Again. All null pointers compare equal, so a second null
    // would otherwise print as the same record as the first.
    if (!s) return Line(path, "null");
    if (Again(path, s.get())) return;
    // The tests compare the whole text, so the order, the paths and the grouping of these lines
    // must stay in step with the C# printer.
    Line(path + ".name", Text(s->name));
    Line(path + ".nickName", Text(s->nickName));
    Line(path + ".dateTime", Text(s->dateTime));
    Line(path + ".money", Join({N(s->credits), N(s->crystals), N(s->scores)}));
    Line(path + ".progress", Join({N(s->level), N(s->round), N(s->maxLevel), N(s->maxRound)}));
    Line(path + ".versions", Join({Text(s->firstVersion), Text(s->currentVersion)}));
    Line(path + ".flags", Join({Flag(s->autoSave), Flag(s->roundFinished)}));
    Line(path + ".station", Join({N(s->maxHealth), N(s->lvlStationHull), N(s->lvlStationRegen), N(s->turretIndex)}));
    NotifierText(path + ".notifier", s->notifier);
    Turrets(path + ".listTurrets", s->listTurrets);
    Spawner(path + ".dynSpawner", s->dynSpawner);
    if (Count(path + ".campaignStates", s->campaignStates)) {
      for (size_t i = 0; i < s->campaignStates->size(); ++i) {
        Campaign(path + ".campaignStates[" + std::to_string(i) + "]", (*s->campaignStates)[i]);
      }
    }
    Turrets(path + ".inventory", s->inventory);
    if (Count(path + ".tasks", s->tasks)) {
      for (size_t i = 0; i < s->tasks->size(); ++i) {
        // Tasks do not go through Again, so a task listed twice would print its fields twice.
        const TaskStatePtr& t = (*s->tasks)[i];
        Line(path + ".tasks[" + std::to_string(i) + "]",
             t ? Join({Text(t->name), N(t->level), N(t->value), N(t->totalValue)}) : "null");
      }
    }
  }

  void NotifierText(const std::string& path, const NotifierPtr& n) {
    if (!n) return Line(path, "null");
    if (Again(path, n.get())) return;
    if (!Count(path + ".listTags", n->listTags())) return;
    for (size_t i = 0; i < n->listTags()->size(); ++i) {
      Line(path + ".listTags[" + std::to_string(i) + "]", Text((*n->listTags())[i]));
    }
  }

  // Serves both the mounted turrets and the inventory. Since seen_ spans the whole list, a turret
  // held by both would print as a reference the second time.
  void Turrets(const std::string& path, const RecordList<TurretState>& turrets) {
    if (!Count(path, turrets)) return;
    for (size_t i = 0; i < turrets->size(); ++i) Turret(path + "[" + std::to_string(i) + "]", (*turrets)[i]);
  }

  void Turret(const std::string& path, const TurretStatePtr& t) {
    if (!t) return Line(path, "null");
    if (Again(path, t.get())) return;
    Line(path + ".turret", Flag(t->isEnabled) + " " + Text(t->turretName) + " slot " + N(t->slotId));
    std::string levels;
    for (int level : t->Levels()) levels += (levels.empty() ? "" : " ") + N(level);
    Line(path + ".levels", levels);
    Line(path + ".skin", Text(t->skinName) + " " + Flag(t->useColor));
    Color(path + ".skinColor", t->skinColor);
    Color(path + ".emissionColor", t->emissionColor);
  }

  // A missing colour prints null at its own path, so the line is there either way. The glow colour
  // of the campaign sample prints as 0.25,0.75,1,0.5.
  void Color(const std::string& path, const SerializableColorPtr& c) {
    if (!c) return Line(path, "null");
    if (Again(path, c.get())) return;
    const auto& v = c->colorStore;
    Line(path, Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + "," + Number(v[3]));
  }

  void Spawner(const std::string& path, const DynSpawnerDataPtr& d) {
    if (!d) return Line(path, "null");
    if (Again(path, d.get())) return;
    Line(path, Join({N(d->profileIndex), Number(d->difficult), Number(d->prevRealDps), N(d->round),
                     Number(d->spawnPoints), Number(d->goldMultiplier), Number(d->goldFactor), Number(d->hpInc),
                     Number(d->hpMultiplier), Number(d->pointsBase), Number(d->pointsMultiplier)}));
  }

  void Campaign(const std::string& path, const CampaignStatePtr& c) {
    if (!c) return Line(path, "null");
    if (Again(path, c.get())) return;
    Line(path, Join({N(c->level), Flag(c->transitionStarted), Flag(c->transitionFinished)}));
    // The record's own line is already written here, so a campaign without scores still shows its
    // level and flags, followed by a count of null.
    if (!Count(path + ".listScores", c->listScores)) return;
    for (size_t i = 0; i < c->listScores->size(); ++i) {
      // Round entries, like tasks, are printed without a check for sharing, and a null entry keeps
      // its numbered line.
      const RoundScoresPtr& r = (*c->listScores)[i];
      Line(path + ".listScores[" + std::to_string(i) + "]",
           r ? Join({N(r->round), N(r->scores), N(r->killed), Number(r->accuracy), Number(r->time)}) : "null");
    }
  }

  std::ostringstream out_;
  // Holds bare addresses, which stay valid because the list passed to Print keeps its records
  // alive during the call. The order of visits decides which path later lines refer to.
  std::vector<std::pair<const void*, std::string>> seen_;
};

}  // namespace spacetd::test

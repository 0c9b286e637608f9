// The sample second-campaign save lists of mono/Save2Tool.cs, built in C++, and the same text
// form of a list that the C# side prints.
#pragma once
#include <charconv>
#include <sstream>
#include <string>

#include "frontend/CampaignStateList.h"

namespace spacetd::test {

// Returns a new object on each call. Callers that want one colour shared between owners must keep
// the pointer and assign it twice, as SampleManual does with gold.
inline SerializableColorPtr Rgba(float r, float g, float b, float a) {
  auto color = std::make_shared<SerializableColor>();
  color->colorStore = {r, g, b, a};
  return color;
}

// Levels count up from first, so first = 3 gives 3, 4, 5 and so on. A level saved or read in the
// wrong place then shows up as a changed number. Null priorities and an empty list are different
// inputs, and the printer keeps them apart.
inline TurretState2Ptr SampleTurret(const char* name, int first, std::optional<std::vector<int>> priorities) {
  auto t = std::make_shared<TurretState2>();
  t->isEnabled = true;
  t->turretName = name;
  std::array<int, TurretState::kLevelCount> levels{};
  for (int i = 0; i < TurretState::kLevelCount; ++i) levels[static_cast<size_t>(i)] = first + i;
  t->SetLevels(levels);
  t->priorities = std::move(priorities);
  return t;
}

// Builds a fresh tree of objects on each call, so a test can alter one sample without touching
// another that is already in a list.
inline tavro::CampaignStatePtr SampleManual() {
  // One object serves as both the spare turret's skin colour and the ship's main colour. The
  // reader tests check that the two still point to the same record after loading, so two equal
  // colours would not do.
  SerializableColorPtr gold = Rgba(1, 0.75f, 0.125f, 1);
  TurretState2Ptr spare = SampleTurret("Ripper", 1, std::vector<int>{7, 6, 5, 4, 3, 2, 1});
  // Text outside ASCII, here and in the names below, makes the round trip cover characters longer
  // than one byte.
  spare->skinName = "Золото";
  spare->useColor = true;
  spare->skinColor = gold;
  auto s = std::make_shared<tavro::CampaignState>();
  s->name = "Мой корабль";
  s->nickName = "Пилот";
  s->dateTime = "2026-12-01 10:00:00";
  s->credits = 12345;
  s->crystals = 678;
  s->scores = 9000;
  s->level = 1;
  s->round = 2;
  s->firstVersion = "1.0";
  s->currentVersion = "1.1";
  // A new CampaignState already owns its stats, so they are filled in place. The power, spawner
  // and ship states are assigned as new objects.
  s->stats->nickName = "Пилот";
  s->stats->shots = 120;
  s->stats->ammoHits = 80;
  s->stats->laserHits = 2.5f;
  s->stats->kills = 30;
  s->stats->damageDealt = 12345.5f;
  s->inventory = std::vector<TurretState2Ptr>{spare};
  s->PowerState = std::make_shared<tavro::PowerState>(tavro::PowerState{0.2f, 0.1f, 0.3f, 0});
  s->SpawnerState = std::make_shared<tavro::SpawnerState>(tavro::SpawnerState{1.25f, 0.75f, 3});
  auto ship = std::make_shared<tavro::ModulesState>();
  ship->maxModules = 6;
  ship->mainColor = gold;
  ship->secondaryColor = Rgba(0.1f, 0.2f, 0.3f, 1);
  auto bow = std::make_shared<tavro::ModuleState>();
  bow->name = "Bow1";
  bow->health = 950.5f;
  bow->hullLevel = 2;
  bow->listTurrets = std::vector<TurretState2Ptr>{SampleTurret("Twin Blaster", 0, std::vector<int>{1, 2, 3, 4, 5, 6, 7})};
  auto hold = std::make_shared<tavro::ModuleState>();
  hold->name = "Hold1";
  hold->isDamaged = true;
  // Two edge cases in one list: a turret record left at its defaults, and one whose priorities are
  // null.
  hold->listTurrets = std::vector<TurretState2Ptr>{std::make_shared<TurretState2>(), SampleTurret("Scattergun", 2, std::nullopt)};
  ship->modules = std::vector<std::shared_ptr<tavro::ModuleState>>{bow, hold};
  s->modulesState = ship;
  return s;
}

// Sets only a few fields, so comparing it also covers what a new CampaignState holds in the rest.
inline tavro::CampaignStatePtr SampleAuto() {
  auto s = std::make_shared<tavro::CampaignState>();
  s->name = "Before start";
  s->dateTime = "2026-11-30 23:59:59";
  s->autoSave = true;
  s->roundFinished = true;
  return s;
}

// Only "full" adds states; any other name, "empty" included, gives a list without entries.
inline tavro::CampaignStateList SampleList2(const std::string& name) {
  tavro::CampaignStateList list;
  if (name == "full") list.statesList = {SampleManual(), SampleAuto()};
  return list;
}

/// The text Save2Tool prints for a list.
class Save2Printer {
 public:
  // The interop tests compare this text whole with the C# tool's output, so field order, spacing
  // and line ends must change on both sides together.
  static std::string Print(const tavro::CampaignStateList& list) {
    std::ostringstream o;
    o << "states=" << list.statesList.size() << "\n";
    // Entries must not be null here, as each is dereferenced directly.
    for (size_t i = 0; i < list.statesList.size(); ++i) State(o, "[" + std::to_string(i) + "]", *list.statesList[i]);
    return o.str();
  }

 private:
  // The quotes tell an empty string, printed as "", from a missing one, printed as a bare null.
  static std::string Text(const NullableString& text) { return text ? "\"" + *text + "\"" : "null"; }
  // Gives the shortest digits that read back as the same float, whatever the locale: 0.1f prints
  // as 0.1 and 12345.5f as 12345.5.
  static std::string Number(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, end);
  }
  static const char* Flag(bool value) { return value ? "true" : "false"; }
  // Gold prints as 1,0.75,0.125,1.
  static std::string Color(const SerializableColorPtr& c) {
    if (!c) return "null";
    std::string out;
    for (size_t i = 0; i < c->colorStore.size(); ++i) out += (i ? "," : "") + Number(c->colorStore[i]);
    return out;
  }

  // p is the path of the state, such as [0], and starts each line so that a mismatch shows where
  // it lies.
  static void State(std::ostringstream& o, const std::string& p, const tavro::CampaignState& s) {
    o << p << ".base=" << Text(s.name) << " " << Text(s.nickName) << " " << Text(s.dateTime) << " " << s.credits << " "
      << s.crystals << " " << s.scores << " " << s.level << " " << s.round << " " << Text(s.firstVersion) << " "
      << Text(s.currentVersion) << " " << Flag(s.autoSave) << " " << Flag(s.roundFinished) << "\n";
    if (!s.stats)
      o << p << ".stats=null\n";
    else
      o << p << ".stats=" << Text(s.stats->nickName) << " " << s.stats->shots << " " << s.stats->ammoHits << " "
        << Number(s.stats->laserHits) << " " << s.stats->kills << " " << Number(s.stats->damageDealt) << "\n";
    Turrets(o, p + ".inventory", s.inventory);
    if (!s.PowerState)
      o << p << ".power=null\n";
    else
      o << p << ".power=" << Number(s.PowerState->damageValue) << " " << Number(s.PowerState->repairValue) << " "
        << Number(s.PowerState->coolingValue) << " " << s.PowerState->level << "\n";
    if (!s.SpawnerState)
      o << p << ".spawner=null\n";
    else
      o << p << ".spawner=" << Number(s.SpawnerState->healthFactor) << " " << Number(s.SpawnerState->damageFactor) << " "
        << s.SpawnerState->adjustLevel << "\n";
    // The ship comes last because a missing ship or module list ends the state's text early;
    // anything printed after it would be skipped too.
    const tavro::ModulesState* m = s.modulesState.get();
    if (!m) {
      o << p << ".ship=null\n";
      return;
    }
    o << p << ".ship=" << m->maxModules << " " << Color(m->mainColor) << " " << Color(m->secondaryColor) << "\n";
    // A null list prints this line, while an empty one prints no module lines at all.
    if (!m->modules) {
      o << p << ".modules=null\n";
      return;
    }
    for (size_t i = 0; i < m->modules->size(); ++i) {
      const tavro::ModuleState& x = *(*m->modules)[i];
      std::string at = p + ".modules[" + std::to_string(i) + "]";
      o << at << "=" << Text(x.name) << " " << Flag(x.isDamaged) << " " << Number(x.health) << " " << x.hullLevel << "\n";
      Turrets(o, at + ".turrets", x.listTurrets);
    }
  }

  // The count line includes null entries, and those keep their index: a turret, a null and a
  // turret print =3, with [1]=null between the two.
  static void Turrets(std::ostringstream& o, const std::string& p, const RecordList<TurretState2>& turrets) {
    if (!turrets) {
      o << p << "=null\n";
      return;
    }
    o << p << "=" << turrets->size() << "\n";
    for (size_t i = 0; i < turrets->size(); ++i) {
      if (!(*turrets)[i]) {
        o << p << "[" << i << "]=null\n";
        continue;
      }
      const TurretState2& t = *(*turrets)[i];
      // Null priorities print as null, an empty list as nothing after "prios".
      std::string prios = "null";
      if (t.priorities) {
        prios.clear();
        for (size_t k = 0; k < t.priorities->size(); ++k) prios += (k ? "," : "") + std::to_string((*t.priorities)[k]);
      }
      o << p << "[" << i << "]=" << Flag(t.isEnabled) << " " << Text(t.turretName);
      for (int level : t.Levels()) o << " " << level;
      o << " " << Text(t.skinName) << " " << Flag(t.useColor) << " " << Color(t.skinColor) << " " << Color(t.emissionColor)
        << " " << t.slotId << " prios " << prios << "\n";
    }
  }
};

}  // namespace spacetd::test

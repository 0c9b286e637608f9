// The sample saves of the serial tests: C++ mirrors of the C# classes in mono/SaveClasses.cs, their
// mapping onto the MS-NRBF object model both ways, and the text form mono/SaveTool.cs prints.
#pragma once
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfObject.h"

namespace savefixture {

using namespace engine;

// Carries sample saves through three forms: plain structs, a graph of NRBF objects, and a text
// dump. Sample picks a case by name, the ToNrbf overloads build the graph from the structs,
// ListFrom reads such a graph back, and Text prints the structs. Both directions meet in the same
// structs, so a round trip can be checked by comparing two texts. The forms keep null, empty and
// shared apart, and a change to a member's name or type has to be made in ToNrbf, in the matching
// reader and in the printer together.
inline constexpr const char* kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The samples and ColorFrom fill this with positional braces, so the order of the fields matters.
struct ColorRecord {
  float r = 0, g = 0, b = 0, a = 0;
};

// Never null in a save: ToNrbf marks its object as a value type, and PlayerFrom refuses a null
// one.
struct GridPoint {
  int32_t x = 0, y = 0;
};

// A TurretState, or a LaserTurretState when laser is set.
struct TurretState {
  // Decides three things in the graph: the class name, whether heat and overcharged are stored,
  // and the key that upgrades is stored under.
  bool laser = false;
  std::optional<std::string> kind;
  int32_t level = 0;
  int32_t upgrades = 0;
  float heat = 0;
  bool overcharged = false;
};

// An empty optional stands for a null reference, which is not the same as an empty list:
// SecondPlayer has levels with no items but null tags.
struct PlayerState {
  std::optional<std::string> name;
  int32_t credits = 0;
  float time = 0;
  bool flag = false;
  int64_t ticks = 0;
  double d = 0;
  std::optional<ColorRecord> color;
  // Identity, not equality: two separate objects with equal channels leave this false. While it is
  // set, ToNrbf and PlayerText ignore the color2 field, and PlayerFrom leaves it empty.
  bool color2IsColor = false;  // color2 is the very object color is
  std::optional<ColorRecord> color2;
  std::optional<std::vector<int32_t>> levels;
  std::optional<std::vector<std::optional<TurretState>>> turrets;
  std::optional<std::vector<std::optional<std::string>>> tags;
  std::optional<std::vector<uint8_t>> data;
  char16_t grade = 0;
  int16_t s16 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  int8_t s8 = 0;
  uint8_t u8 = 0;
  // The decimal stays text in both directions, so the trailing zero of "12.50" is not lost in a
  // conversion to floating point.
  std::string bonus = "0";
  NrbfDateTime savedAt;
  NrbfTimeSpan played;
  GridPoint cell;
  // Mirrors a member declared as Object. The monostate is null, and PlayerFrom throws on a value
  // that is neither an Int32 nor a String.
  std::variant<std::monostate, int32_t, std::string> extra;
};

// The root object of a save. The list may be null, and so may each slot in it.
struct PlayerStateList {
  std::optional<std::vector<std::optional<PlayerState>>> states;
};

// [SECTION] The cases SaveTool.cs builds under the same names

inline PlayerState FirstPlayer() {
  // Gives each field a value other than its default, except color2, which is replaced by sharing
  // color.
  PlayerState p;
  p.name = "Игрок Один";
  p.credits = 1500;
  p.time = 12.5f;
  p.flag = true;
  p.ticks = 637000000000000000;
  p.d = 0.1;
  p.color = ColorRecord{1, 0.5f, 0.25f, 1};
  p.color2IsColor = true;
  p.levels = std::vector<int32_t>{1, 2, 3, 5, 8};
  TurretState gun{false, "пушка", 2, 1, 0, false};
  TurretState laser{true, "лазер", 3, 4, 0.75f, true};
  // The null between the two turrets must keep its slot, so that the laser is still turrets[2]
  // after a round trip.
  p.turrets = std::vector<std::optional<TurretState>>{gun, std::nullopt, laser};
  p.tags = std::vector<std::optional<std::string>>{"первый", std::nullopt, "b"};
  p.data = std::vector<uint8_t>{0, 1, 254, 255};
  p.grade = u'Ж';
  p.s16 = -12345;
  // The unsigned values here and below lie above the signed maximum of their width (54321 is above
  // 32767), so a reader that took them as signed would print a negative number.
  p.u16 = 54321;
  p.u32 = 4000000000u;
  p.u64 = 18000000000000000000ull;
  p.s8 = -100;
  p.u8 = 200;
  p.bonus = "12.50";
  p.savedAt = NrbfDateTime::FromTicks(638448930000000000, 1);
  // In .NET ticks of 100 ns this is 5430 seconds, or 1:30:30.
  p.played = NrbfTimeSpan{54300000000};
  p.cell = GridPoint{3, -4};
  p.extra = int32_t{42};
  return p;
}

// Exercises the other end of the range: fields not set here stay null or zero, while levels and
// turrets are empty lists rather than null ones.
inline PlayerState SecondPlayer() {
  PlayerState p;
  p.credits = -1;
  // Present with all channels zero beside a null color, so it must come back neither as null nor
  // as shared.
  p.color2 = ColorRecord{};
  p.levels = std::vector<int32_t>{};
  p.turrets = std::vector<std::optional<TurretState>>{};
  p.grade = u'a';
  p.bonus = "-0.001";
  p.extra = std::string("бонус");
  return p;
}

// The lists hold one item each, data is empty but not null, and extra stays null.
inline PlayerState SoloPlayer() {
  PlayerState p;
  p.name = "Solo";
  p.credits = 7;
  p.time = 0.5f;
  p.color = ColorRecord{0.125f, 0, 0, 0};
  p.levels = std::vector<int32_t>{9};
  p.turrets = std::vector<std::optional<TurretState>>{TurretState{false, "gun", 1, 0, 0, false}};
  p.tags = std::vector<std::optional<std::string>>{"x"};
  p.data = std::vector<uint8_t>{};
  return p;
}

// A name other than "full" or "single" gives a list with no players, not a null list, because
// states is filled in before the name is looked at.
inline PlayerStateList Sample(const std::string& name) {
  PlayerStateList list;
  list.states.emplace();
  if (name == "full") *list.states = {FirstPlayer(), std::nullopt, SecondPlayer()};
  if (name == "single") *list.states = {SoloPlayer()};
  return list;
}

// [SECTION] C++ records to the object model, members in .NET's order

inline NrbfMemberType ClassType(const char* name) { return NrbfMemberType::Class(name, kLibrary); }

// Makes a new object on each call, so two members share a color only if the caller adds the same
// returned value twice.
inline NrbfValue ToNrbf(const std::optional<ColorRecord>& color) {
  if (!color) return {};
  auto object = NrbfObject::Make("ColorRecord", kLibrary);
  object->Add("r", color->r).Add("g", color->g).Add("b", color->b).Add("a", color->a);
  return object;
}

inline NrbfValue ToNrbf(const TurretState& turret) {
  // Own fields first, then the base class's; its private field gets the "TurretState+" prefix.
  auto object = NrbfObject::Make(turret.laser ? "LaserTurretState" : "TurretState", kLibrary);
  if (turret.laser) object->Add("heat", turret.heat).Add("overcharged", turret.overcharged);
  // The type is passed explicitly, because a null kind has no type of its own to tell.
  object->Add("kind", NrbfMemberType::String(), turret.kind ? NrbfValue(*turret.kind) : NrbfValue());
  object->Add("level", turret.level);
  // A plain turret stores this as "upgrades" and a laser as "TurretState+upgrades". TurretFrom has
  // to choose the key by the same rule.
  object->Add(turret.laser ? "TurretState+upgrades" : "upgrades", turret.upgrades);
  return object;
}

inline NrbfValue ToNrbf(const PlayerState& p) {
  auto object = NrbfObject::Make("PlayerState", kLibrary);
  // Built once and kept, because adding this one value twice is what makes color2 the same object
  // as color. A second ToNrbf call would give an equal but separate object, and PlayerFrom would
  // then report them as not shared.
  NrbfValue color = ToNrbf(p.color);
  object->Add("name", NrbfMemberType::String(), p.name ? NrbfValue(*p.name) : NrbfValue());
  object->Add("credits", p.credits).Add("time", p.time).Add("flag", p.flag).Add("ticks", p.ticks).Add("d", p.d);
  object->Add("color", ClassType("ColorRecord"), color);
  object->Add("color2", ClassType("ColorRecord"), p.color2IsColor ? color : ToNrbf(p.color2));
  object->Add("levels", NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int32),
              p.levels ? NrbfValue(NrbfArray::MakeValues(*p.levels)) : NrbfValue());
  // Stays null for a null list, though the member is still declared with its list type below. An
  // empty list becomes a list object without items.
  NrbfValue turrets;
  if (p.turrets) {
    std::vector<NrbfValue> items;
    // A null slot is added as a null item, which keeps the index of the turrets after it.
    for (const auto& turret : *p.turrets) items.push_back(turret ? ToNrbf(*turret) : NrbfValue());
    turrets = NrbfList::Make(ClassType("TurretState"), items);
  }
  object->Add("turrets", NrbfList::MemberType(ClassType("TurretState")), turrets);
  NrbfValue tags;
  if (p.tags) {
    std::vector<NrbfValue> items;
    for (const auto& tag : *p.tags) items.push_back(tag ? NrbfValue(*tag) : NrbfValue());
    tags = NrbfList::Make(NrbfMemberType::String(), items);
  }
  object->Add("tags", NrbfList::MemberType(NrbfMemberType::String()), tags);
  object->Add("data", NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Byte),
              p.data ? NrbfValue(NrbfArray::MakeValues(*p.data)) : NrbfValue());
  object->Add("grade", p.grade).Add("s16", p.s16).Add("u16", p.u16).Add("u32", p.u32).Add("u64", p.u64);
  object->Add("s8", p.s8).Add("u8", p.u8).Add("bonus", NrbfDecimal{p.bonus});
  object->Add("savedAt", p.savedAt).Add("played", p.played);
  auto cell = NrbfObject::Make("GridPoint", kLibrary);
  // Without this mark the graph would describe cell as an instance of a class instead of a struct.
  cell->SetValueType(true);
  cell->Add("x", p.cell.x).Add("y", p.cell.y);
  object->Add("cell", cell);
  // Stays null for the monostate. The member is declared as Object, so it is the value itself that
  // tells Int32 from String.
  NrbfValue extra;
  if (const int32_t* number = std::get_if<int32_t>(&p.extra)) extra = *number;
  if (const std::string* text = std::get_if<std::string>(&p.extra)) extra = *text;
  object->Add("extra", NrbfMemberType::Object(), extra);
  return object;
}

inline NrbfValue ToNrbf(const PlayerStateList& list) {
  auto object = NrbfObject::Make("PlayerStateList", kLibrary);
  NrbfValue states;
  if (list.states) {
    std::vector<NrbfValue> items;
    for (const auto& state : *list.states) items.push_back(state ? ToNrbf(*state) : NrbfValue());
    states = NrbfList::Make(ClassType("PlayerState"), items);
  }
  object->Add("states", NrbfList::MemberType(ClassType("PlayerState")), states);
  return object;
}

// [SECTION] The object model back to C++ records; throws NrbfError on a misfit

inline std::optional<ColorRecord> ColorFrom(const NrbfObjectPtr& object) {
  if (!object) return std::nullopt;
  return ColorRecord{object->Get<float>("r"), object->Get<float>("g"), object->Get<float>("b"), object->Get<float>("a")};
}

inline TurretState TurretFrom(const NrbfObject& object) {
  TurretState turret;
  turret.laser = object.ClassName() == "LaserTurretState";
  // Accepts just the two exact names. A turret of some other derived class is refused rather than
  // read as a plain one with its extra fields dropped.
  if (!turret.laser && object.ClassName() != "TurretState") throw NrbfError("not a turret: " + object.ClassName());
  turret.kind = object.GetNullableString("kind");
  turret.level = object.Get<int32_t>("level");
  turret.upgrades = object.Get<int32_t>(turret.laser ? "TurretState+upgrades" : "upgrades");
  if (turret.laser) {
    turret.heat = object.Get<float>("heat");
    turret.overcharged = object.Get<bool>("overcharged");
  }
  return turret;
}

inline PlayerState PlayerFrom(const NrbfObject& object) {
  PlayerState p;
  p.name = object.GetNullableString("name");
  p.credits = object.Get<int32_t>("credits");
  p.time = object.Get<float>("time");
  p.flag = object.Get<bool>("flag");
  p.ticks = object.Get<int64_t>("ticks");
  p.d = object.Get<double>("d");
  NrbfObjectPtr color = object.GetObject("color");
  NrbfObjectPtr color2 = object.GetObject("color2");
  p.color = ColorFrom(color);
  // Compares the pointers, not the channels. The test of color comes first so that two null
  // members do not count as one shared object.
  p.color2IsColor = color && color == color2;
  if (!p.color2IsColor) p.color2 = ColorFrom(color2);
  // The guard leaves levels empty for a null array, while an array of no items still gives a
  // vector of size 0.
  if (object.GetArray("levels")) p.levels = object.GetValues<int32_t>("levels");
  // A list is itself an object in the graph, so GetObject tells whether it is null. The emplace
  // before the loop makes a list without items come back as empty instead of null.
  if (object.GetObject("turrets")) {
    p.turrets.emplace();
    for (const NrbfObjectPtr& turret : object.GetObjectList("turrets")) {
      p.turrets->push_back(turret ? std::optional(TurretFrom(*turret)) : std::nullopt);
    }
  }
  if (object.GetObject("tags")) {
    p.tags.emplace();
    for (const NrbfValue& tag : object.GetList("tags")) {
      // The next line dereferences AsString, so a value that is neither null nor a string has to
      // be turned away first.
      if (!tag.IsNull() && !tag.IsString()) throw NrbfError("a tag is " + tag.Describe());
      p.tags->push_back(tag.IsNull() ? std::nullopt : std::optional(*tag.AsString()));
    }
  }
  if (object.GetArray("data")) p.data = object.GetValues<uint8_t>("data");
  p.grade = object.Get<char16_t>("grade");
  p.s16 = object.Get<int16_t>("s16");
  p.u16 = object.Get<uint16_t>("u16");
  p.u32 = object.Get<uint32_t>("u32");
  p.u64 = object.Get<uint64_t>("u64");
  p.s8 = object.Get<int8_t>("s8");
  p.u8 = object.Get<uint8_t>("u8");
  p.bonus = object.Get<NrbfDecimal>("bonus").text;
  p.savedAt = object.Get<NrbfDateTime>("savedAt");
  p.played = object.Get<NrbfTimeSpan>("played");
  NrbfObjectPtr cell = object.GetObject("cell");
  if (!cell) throw NrbfError("PlayerState.cell is null");
  p.cell = GridPoint{cell->Get<int32_t>("x"), cell->Get<int32_t>("y")};
  // Tried as Int32, then as String. Null leaves the monostate, and another kind throws instead of
  // passing for null.
  const NrbfValue& extra = object.Member("extra");
  if (const int32_t* number = extra.As<int32_t>()) p.extra = *number;
  else if (const std::string* text = extra.AsString()) p.extra = *text;
  else if (!extra.IsNull()) throw NrbfError("PlayerState.extra is " + extra.Describe());
  return p;
}

inline PlayerStateList ListFrom(const NrbfValue& root) {
  NrbfObjectPtr object = root.AsObject();
  // The null test comes first, because ClassName can be asked only of a root that is an object.
  if (!object || object->ClassName() != "PlayerStateList") throw NrbfError("the root is " + root.Describe());
  PlayerStateList list;
  if (object->GetObject("states")) {
    list.states.emplace();
    for (const NrbfObjectPtr& state : object->GetObjectList("states")) {
      list.states->push_back(state ? std::optional(PlayerFrom(*state)) : std::nullopt);
    }
  }
  return list;
}

// [SECTION] The text form of SaveTool.cs (Print)

template <class T>
std::string Shortest(T value) {
  // This to_chars overload writes the fewest digits that read back to the same T, so a float must
  // not be widened first: 0.1f gives "0.1", but as a double it would give 0.10000000149011612. A
  // double needs at most 24 characters this way.
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the end pointer has to give the length.
  return std::string(text, result.ptr);
}

// Null prints without quotes, which keeps it apart from a string that holds the word null. Quotes
// inside the text are not escaped.
inline std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "null"; }

inline std::string ColorText(const std::optional<ColorRecord>& c) {
  if (!c) return "null";
  return Shortest(c->r) + "," + Shortest(c->g) + "," + Shortest(c->b) + "," + Shortest(c->a);
}

template <class T>
std::string Joined(const std::optional<std::vector<T>>& values) {
  if (!values) return "null";
  std::string text = "[";
  // Bytes are promoted to int by to_string, so data prints as [0,1,254,255] and not as characters.
  for (size_t i = 0; i < values->size(); ++i) text += (i ? "," : "") + std::to_string((*values)[i]);
  return text + "]";
}

// The structs hold no capacity, so it is worked out from the count alone.
inline std::string CountLine(size_t count) {
  return "count=" + std::to_string(count) + " capacity=" + std::to_string(NrbfList::GrownCapacity(count));
}

inline std::string TurretText(const std::optional<TurretState>& t) {
  if (!t) return "null";
  std::string text = std::string(t->laser ? "LaserTurretState " : "TurretState ") + Quoted(t->kind) +
                     " level=" + std::to_string(t->level) + " upgrades=" + std::to_string(t->upgrades);
  if (t->laser) text += " heat=" + Shortest(t->heat) + " overcharged=" + (t->overcharged ? "true" : "false");
  return text;
}

// Each line starts with the path, so a differing line tells by itself which player it belongs to.
// A null player takes a single line, such as states[1]=null in the "full" case.
inline void PlayerText(const std::string& path, const std::optional<PlayerState>& state, std::ostringstream& out) {
  if (!state) {
    out << path << "=null\n";
    return;
  }
  const PlayerState& p = *state;
  out << path << ".name=" << Quoted(p.name) << "\n";
  out << path << ".credits=" << p.credits << "\n";
  out << path << ".time=" << Shortest(p.time) << "\n";
  out << path << ".flag=" << (p.flag ? "true" : "false") << "\n";
  out << path << ".ticks=" << p.ticks << "\n";
  out << path << ".d=" << Shortest(p.d) << "\n";
  out << path << ".color=" << ColorText(p.color) << "\n";
  out << path << ".color2=" << (p.color2IsColor ? "same as color" : ColorText(p.color2)) << "\n";
  out << path << ".levels=" << Joined(p.levels) << "\n";
  if (!p.turrets) {
    out << path << ".turrets=null\n";
  } else {
    out << path << ".turrets." << CountLine(p.turrets->size()) << "\n";
    for (size_t i = 0; i < p.turrets->size(); ++i) out << path << ".turrets[" << i << "]=" << TurretText((*p.turrets)[i]) << "\n";
  }
  if (!p.tags) {
    out << path << ".tags=null\n";
  } else {
    out << path << ".tags." << CountLine(p.tags->size()) << "\n";
    for (size_t i = 0; i < p.tags->size(); ++i) out << path << ".tags[" << i << "]=" << Quoted((*p.tags)[i]) << "\n";
  }
  out << path << ".data=" << Joined(p.data) << "\n";
  char grade[16];
  // Pads the UTF-16 code unit to four hex digits: u'Ж' gives U+0416 and an unset grade U+0000. The
  // longest result is six characters, so the buffer is ample.
  std::snprintf(grade, sizeof grade, "U+%04X", static_cast<unsigned>(p.grade));
  out << path << ".grade=" << grade << "\n";
  // The stream would print s8 and u8 as characters, hence the casts to int further on.
  out << path << ".s16=" << p.s16 << " u16=" << p.u16 << " u32=" << p.u32 << " u64=" << p.u64
      << " s8=" << static_cast<int>(p.s8) << " u8=" << static_cast<int>(p.u8) << "\n";
  out << path << ".bonus=" << p.bonus << "\n";
  out << path << ".savedAt=" << p.savedAt.Ticks() << " kind=" << p.savedAt.Kind() << "\n";
  out << path << ".played=" << p.played.ticks << "\n";
  out << path << ".cell=" << p.cell.x << "," << p.cell.y << "\n";
  // The kind is printed before the value, so the number 42 and the string "42" do not look alike.
  out << path << ".extra=";
  if (const int32_t* number = std::get_if<int32_t>(&p.extra)) out << "Int32 " << *number;
  else if (const std::string* text = std::get_if<std::string>(&p.extra)) out << "String " << *text;
  else out << "null";
  out << "\n";
}

inline std::string Text(const PlayerStateList& list) {
  std::ostringstream out;
  // An empty list does not end here: it prints a line with count=0, so the two can be told apart.
  if (!list.states) return "states=null\n";
  out << "states." << CountLine(list.states->size()) << "\n";
  for (size_t i = 0; i < list.states->size(); ++i) PlayerText("states[" + std::to_string(i) + "]", (*list.states)[i], out);
  return out.str();
}

}  // namespace savefixture

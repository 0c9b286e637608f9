// The MS-NRBF object model: member types, builders, mapping helpers and generic Lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfObject.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// Exercises the object model in memory, with no stream involved: the tests build objects, arrays
// and Lists by hand, then read them back through typed getters or provoke an NrbfError and match
// its text. ErrorOf turns a refused call into a string, so refusals are compared like ordinary
// values. Sample builds a fresh object for the getter test and the error table, so the two share
// no state. Later tests derive member types from values, change objects that share one class
// description, and check how a List's slots, size and element type must agree.
constexpr const char* kLib = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Catches only NrbfError; any other exception leaves the helper and fails the test that called it.
template <class F>
std::string ErrorOf(F&& call) {
  try {
    call();
  } catch (const NrbfError& error) {
    return error.what();
  }
  // Reached when the call returned normally. The text contains none of the expected messages, so a
  // refusal that did not happen fails its HasSubstr match.
  return "(no error)";
}

// The null members "nick" and "missing" are added with an explicit type, because a null value has
// none to derive; Add without one throws, as the "ghost" case below shows.
NrbfObjectPtr Sample() {
  auto color = NrbfObject::Make("ColorRecord", kLib);
  color->Add("r", 1.0f);
  auto state = NrbfObject::Make("PlayerState", kLib);
  state->Add("credits", 42)
      .Add("time", 1.5f)
      .Add("name", "Игрок")
      .Add("nick", NrbfMemberType::String(), {})
      .Add("color", color)
      .Add("missing", NrbfMemberType::Class("ColorRecord", kLib), {})
      .Add("levels", NrbfArray::MakeValues<int32_t>({1, 2}))
      .Add("turrets", NrbfList::Make(NrbfMemberType::Class("TurretState", kLib), {NrbfObject::Make("TurretState", kLib), {}}));
  return state;
}

TEST(NrbfModel, GetsMembersOfTheirExactType) {
  NrbfObjectPtr state = Sample();
  EXPECT_EQ(state->Get<int32_t>("credits"), 42);
  EXPECT_EQ(state->Get<float>("time"), 1.5f);
  EXPECT_EQ(state->GetString("name"), "Игрок");
  // GetString folds null into an empty string; code that must tell the two apart has to use
  // GetNullableString, as on the next line.
  EXPECT_EQ(state->GetString("nick"), "");
  EXPECT_EQ(state->GetNullableString("nick"), std::nullopt);
  EXPECT_EQ(state->GetObject("color")->Get<float>("r"), 1.0f);
  // A null object member comes back as a null pointer and is no error, whereas Get<int32_t> on the
  // null "nick" throws.
  EXPECT_EQ(state->GetObject("missing"), nullptr);
  EXPECT_EQ(state->GetValues<int32_t>("levels"), (std::vector<int32_t>{1, 2}));
  std::vector<NrbfObjectPtr> turrets = state->GetObjectList("turrets");
  // Must be fatal, since the lines below index the vector. The null entry keeps its place as
  // nullptr, so positions in the list are preserved.
  ASSERT_EQ(turrets.size(), 2u);
  EXPECT_EQ(turrets[0]->ClassName(), "TurretState");
  EXPECT_EQ(turrets[1], nullptr);
}

TEST(NrbfModel, MappingErrorsNameTheMemberAndTheTypes) {
  NrbfObjectPtr state = Sample();
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // Type matches are exact, without widening: credits holds the Int32 42, and asking for Int64 is
  // refused. Add accepts only new names and Set only existing ones. The lambdas hold state by
  // reference and run in the loop below, all on the same object.
  const Case cases[] = {
      {[&] { state->Get<int32_t>("gold"); }, "PlayerState.gold: no such member"},
      {[&] { state->Get<int32_t>("time"); }, "PlayerState.time: expected Int32, found Single"},
      {[&] { state->Get<int64_t>("credits"); }, "PlayerState.credits: expected Int64, found Int32"},
      {[&] { state->Get<int32_t>("nick"); }, "PlayerState.nick: expected Int32, found null"},
      {[&] { state->GetString("credits"); }, "PlayerState.credits: expected String, found Int32"},
      {[&] { state->GetObject("name"); }, "PlayerState.name: expected an object, found String"},
      {[&] { state->GetArray("color"); }, "PlayerState.color: expected an array, found object ColorRecord"},
      {[&] { state->GetValues<float>("levels"); }, "PlayerState.levels: expected System.Single[], found array of System.Int32"},
      {[&] { state->GetList("color"); }, "PlayerState.color: ColorRecord is not a List"},
      {[&] { state->Add("credits", 1); }, "PlayerState.credits: member added twice"},
      {[&] { state->Add("ghost", {}); }, "PlayerState.ghost: a null member needs its type"},
      {[&] { state->Set("ghost", 1); }, "PlayerState.ghost: no such member"},
  };
  for (const Case& c : cases) EXPECT_THAT(ErrorOf(c.call), HasSubstr(c.message));
}

// Derives a type from each value. Objects with an empty library become system classes, others keep
// their library. Flat arrays of primitives, strings or objects have types of their own; the rest
// are named after their element.
TEST(NrbfModel, MemberTypesFollowValues) {
  auto user = NrbfObject::Make("ColorRecord", kLib);
  auto system = NrbfObject::Make("System.Version", "");
  auto jagged = NrbfArray::Make(NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int32), {});
  auto grid = std::make_shared<NrbfArray>(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), std::vector<int32_t>{2, 3});
  auto classGrid = std::make_shared<NrbfArray>(NrbfMemberType::Class("ColorRecord", kLib), std::vector<int32_t>{2, 2});
  struct Case {
    NrbfValue value;
    NrbfMemberType type;
  };
  // Naming traced: the element type of jagged is itself an Int32 array, System.Int32[], so the
  // outer array adds one more pair and gives System.Int32[][]. The two dimensions of grid give [,]
  // whatever their lengths, and classGrid stays in the library of its element.
  const Case cases[] = {
      {int16_t{1}, NrbfMemberType::Primitive(ENrbfPrimitive::Int16)},
      {char16_t{u'Ж'}, NrbfMemberType::Primitive(ENrbfPrimitive::Char)},
      {NrbfDecimal{"1.5"}, NrbfMemberType::Primitive(ENrbfPrimitive::Decimal)},
      {"text", NrbfMemberType::String()},
      {user, NrbfMemberType::Class("ColorRecord", kLib)},
      {system, NrbfMemberType::SystemClass("System.Version")},
      {NrbfArray::MakeValues<uint8_t>({1}), NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Byte)},
      {NrbfArray::Make(NrbfMemberType::String(), {}), NrbfMemberType::StringArray()},
      {NrbfArray::Make(NrbfMemberType::Object(), {}), NrbfMemberType::ObjectArray()},
      {NrbfArray::Make(NrbfMemberType::Class("ColorRecord", kLib), {}), NrbfMemberType::Class("ColorRecord[]", kLib)},
      {jagged, NrbfMemberType::SystemClass("System.Int32[][]")},
      {grid, NrbfMemberType::SystemClass("System.Int32[,]")},
      {classGrid, NrbfMemberType::Class("ColorRecord[,]", kLib)},
  };
  for (const Case& c : cases) {
    std::optional<NrbfMemberType> type = NrbfMemberType::For(c.value);
    ASSERT_TRUE(type) << c.value.Describe();
    EXPECT_EQ(*type, c.type) << c.value.Describe() << " typed " << type->TypeName();
  }
  // Null yields no type at all, which is why Add asks for one.
  EXPECT_FALSE(NrbfMemberType::For(NrbfValue()));
  EXPECT_TRUE(NrbfMemberType::Class("ColorRecord[]", kLib).IsArray());
  EXPECT_TRUE(NrbfMemberType::SystemClass("System.Int32[,]").IsArray());
  // List names end in brackets too, around the element type, so a closing bracket alone must not
  // count as an array.
  EXPECT_FALSE(NrbfList::MemberType(NrbfMemberType::Class("ColorRecord", kLib)).IsArray());
}

// Both objects start from one NrbfClassInfo. Setting a value leaves it shared, but adding a member
// must first give that object its own copy, or the other would gain a name without a value.
TEST(NrbfModel, SharedClassDescriptionsCopyOnChange) {
  auto info = std::make_shared<NrbfClassInfo>(
      NrbfClassInfo{"ColorRecord", kLib, {"r"}, {NrbfMemberType::Primitive(ENrbfPrimitive::Single)}});
  NrbfObject first(info);
  NrbfObject second(info);
  first.SetValue(0, 1.0f);
  second.Add("g", 2.0f);
  EXPECT_EQ(first.MemberCount(), 1u);
  // Compares pointers, so it proves that SetValue made no copy.
  EXPECT_EQ(first.Info(), info);
  EXPECT_EQ(second.MemberCount(), 2u);
  EXPECT_EQ(second.Get<float>("g"), 2.0f);
  // Nothing was set here: a member described by the class starts as null, even when its type is
  // Single.
  EXPECT_TRUE(second.Value(0).IsNull());
}

// The element's full name with its library goes inside the double brackets. Elements that carry no
// library, such as String and Int32, get the mscorlib name. The whole text is compared, down to
// commas and spaces.
TEST(NrbfList, NamesMatchDotNet) {
  EXPECT_EQ(NrbfList::ClassName(NrbfMemberType::Class("PlayerState", kLib)),
            "System.Collections.Generic.List`1[[PlayerState, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
            "PublicKeyToken=null]]");
  EXPECT_EQ(NrbfList::ClassName(NrbfMemberType::String()),
            "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
            "PublicKeyToken=b77a5c561934e089]]");
  EXPECT_EQ(NrbfList::ClassName(NrbfMemberType::Primitive(ENrbfPrimitive::Int32)),
            "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
            "PublicKeyToken=b77a5c561934e089]]");
}

// Capacity is 0 for an empty list, otherwise the first of 4, 8, 16 and so on that holds the count:
// 5 needs 8, and 300 passes 256 and lands on 512.
TEST(NrbfList, GrowsLikeDotNet) {
  const std::pair<size_t, int32_t> cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {300, 512}};
  for (auto [count, capacity] : cases) EXPECT_EQ(NrbfList::GrownCapacity(count), capacity) << count;
}

TEST(NrbfList, MakesListsShapedAsDotNetWritesThem) {
  NrbfMemberType turret = NrbfMemberType::Class("TurretState", kLib);
  NrbfObjectPtr list = NrbfList::Make(turret, {NrbfObject::Make("TurretState", kLib), {}, NrbfObject::Make("TurretState", kLib)});
  EXPECT_TRUE(list->IsSystemClass());
  ASSERT_EQ(list->MemberCount(), 3u);
  EXPECT_EQ(list->MemberName(0), "_items");
  EXPECT_EQ(list->MemberType(0), NrbfMemberType::Class("TurretState[]", kLib));
  EXPECT_EQ(list->MemberName(1), "_size");
  EXPECT_EQ(list->MemberName(2), "_version");
  NrbfArrayPtr items = list->GetArray("_items");
  EXPECT_EQ(items->ElementType(), turret);
  // Three items grow to four slots. The spare one is null and _size stays 3, so Items must stop at
  // _size, not at the end of the array.
  EXPECT_EQ(items->Size(), 4u);
  EXPECT_TRUE(items->At(3).IsNull());
  EXPECT_EQ(list->Get<int32_t>("_size"), 3);
  EXPECT_EQ(NrbfList::Items(*list).size(), 3u);

  // The third argument sets the capacity: ten slots for two numbers. Spare slots in a primitive
  // array hold 0, not null, so only _size tells them from real zeros.
  NrbfObjectPtr numbers = NrbfList::Make(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), {5, 6}, 10);
  EXPECT_EQ(numbers->MemberType(0), NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int32));
  EXPECT_EQ(numbers->GetValues<int32_t>("_items"), (std::vector<int32_t>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<NrbfValue> read = NrbfList::Items(*numbers);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(*read[1].As<int32_t>(), 6);

  // A List of Object takes mixed values and null, which the typed lists in the next test refuse.
  NrbfObjectPtr boxed = NrbfList::Make(NrbfMemberType::Object(), {1, "two", {}});
  EXPECT_EQ(boxed->MemberType(0), NrbfMemberType::ObjectArray());
}

TEST(NrbfList, RefusesMisfitsAndUnsoundLists) {
  NrbfMemberType text = NrbfMemberType::String();
  NrbfMemberType number = NrbfMemberType::Primitive(ENrbfPrimitive::Int32);
  EXPECT_THAT(ErrorOf([&] { NrbfList::Make(text, {1}); }), HasSubstr("cannot hold Int32"));
  EXPECT_THAT(ErrorOf([&] { NrbfList::Make(number, {"1"}); }), HasSubstr("cannot hold String"));
  // The vector is spelled out to pass one null element; bare braces, as for nullItems below, make
  // an empty list.
  EXPECT_THAT(ErrorOf([&] { NrbfList::Make(number, std::vector<NrbfValue>{NrbfValue()}); }), HasSubstr("cannot hold null"));
  EXPECT_THAT(ErrorOf([&] { NrbfList::Make(number, {1, 2}, 1); }), HasSubstr("below its size"));

  // Builds a sound list of one item in four slots, then overwrites _size alone. Items has to
  // compare the two: 5 exceeds the slots and -1 is below zero.
  auto broken = [&](int32_t size) {
    NrbfObjectPtr list = NrbfList::Make(text, {"a"});
    list->Set("_size", size);
    return list;
  };
  EXPECT_THAT(ErrorOf([&] { NrbfList::Items(*broken(5)); }), HasSubstr("does not fit its 4 slots"));
  EXPECT_THAT(ErrorOf([&] { NrbfList::Items(*broken(-1)); }), HasSubstr("does not fit"));
  NrbfObjectPtr wrongSize = NrbfList::Make(text, {"a"});
  // Set lets the member change from Int32 to Int64, so it falls to Items to check the type before
  // using the size.
  wrongSize->Set("_size", int64_t{1});
  EXPECT_THAT(ErrorOf([&] { NrbfList::Items(*wrongSize); }), HasSubstr("not Int32"));
  NrbfObjectPtr nullItems = NrbfList::Make(text, {});
  // With _size 0, a null _items reads as an empty list. Set needs no type for the null, unlike
  // Add, as the member already exists.
  nullItems->Set("_items", {});
  EXPECT_TRUE(NrbfList::Items(*nullItems).empty());
}

TEST(NrbfArrayTest, PrimitiveArraysTakeOnlyTheirType) {
  NrbfArrayPtr bytes = NrbfArray::MakeValues<uint8_t>({1, 2});
  bytes->Set(0, uint8_t{9});
  EXPECT_EQ(*bytes->Values<uint8_t>(), (std::vector<uint8_t>{9, 2}));
  // A plain 9 is an int and becomes Int32, so byte values must be written as uint8_t. The
  // conversion is refused even though 9 would fit.
  EXPECT_THAT(ErrorOf([&] { bytes->Set(1, 9); }), HasSubstr("array of Byte cannot hold Int32"));
  EXPECT_THAT(ErrorOf([&] { bytes->Set(2, uint8_t{1}); }), HasSubstr("out of range"));
  EXPECT_THAT(ErrorOf([&] { NrbfArray::Make(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), {}); }),
              HasSubstr("MakeValues"));
  EXPECT_THAT(ErrorOf([&] {
                // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; a limit tested on a 32-bit
                // product would let this through.
                NrbfArray(NrbfMemberType::Object(), std::vector<int32_t>{65536, 65536});
              }),
              HasSubstr("more elements than .NET allows"));
}

}  // namespace
}  // namespace engine

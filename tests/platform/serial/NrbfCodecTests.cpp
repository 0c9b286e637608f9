// MS-NRBF writer and reader on their own: layout, round trips, records only other writers use,
// broken streams and the reader's limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/serial/SaveFixture.h"
#include "platform/serial/NrbfStreamBuilder.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// The tests also expect this name from the stream builder's Library() when it is called with an id
// alone.
constexpr const char* kLib = "Lib";
// Marks a case that does not check the error offset; no real stream is long enough to reach this
// value.
constexpr size_t kAnyOffset = std::numeric_limits<size_t>::max();

// A failed write is reported with the writer's error but does not stop the test: the caller goes
// on with empty bytes, which the reader then refuses as well.
Bytes Write(const NrbfValue& root) {
  NrbfWriter writer;
  std::optional<Bytes> bytes = writer.Write(root);
  EXPECT_TRUE(bytes) << writer.Error();
  return bytes.value_or(Bytes{});
}

// On failure this returns a null value after reporting the error, so callers assert the object or
// array pointer before they dereference it.
NrbfValue Read(const Bytes& bytes, NrbfReader::Limits limits = {}) {
  NrbfReader reader(limits);
  std::optional<NrbfValue> root = reader.Read(bytes);
  EXPECT_TRUE(root) << reader.Error();
  return root.value_or(NrbfValue());
}

// Looks for the run at any position, so callers pick runs long or distinctive enough not to match
// unrelated bytes by chance.
bool Contains(const Bytes& bytes, const Bytes& run) {
  return std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end();
}

size_t Occurrences(const Bytes& bytes, const std::string& text) {
  Bytes run(text.begin(), text.end());
  size_t count = 0;
  // The search resumes one byte after each match, not after its end, so overlapping matches would
  // count too.
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), run.begin(), run.end())) != bytes.end(); ++at) ++count;
  return count;
}

// The member is declared as Object, so the box can hold a number, a string or another object
// without a type mismatch.
NrbfObjectPtr Box(NrbfValue value) {
  auto box = NrbfObject::Make("Box", kLib);
  box->Add("value", NrbfMemberType::Object(), std::move(value));
  return box;
}

// [SECTION] Writing

TEST(NrbfWriterTest, WritesTheStreamLayoutDotNetReads) {
  // The expected stream fixes the numbering: root is 1, the library 2, the string "hi" 3 and the
  // second node 4. The ids follow the order in which the writer meets things, so a change to its
  // walk shows up here even if the result would still read back.
  auto next = NrbfObject::Make("Node", kLib);
  auto root = NrbfObject::Make("Node", kLib);
  for (auto [node, n, s, link] : {std::tuple{root, 5, NrbfValue("hi"), NrbfValue(next)}, std::tuple{next, 6, NrbfValue(), NrbfValue()}}) {
    node->Add("n", n).Add("s", NrbfMemberType::String(), s).Add("next", NrbfMemberType::Class("Node", kLib), link);
  }
  NrbfStreamBuilder expected;
  expected.Header(1).Library(2, kLib);
  expected.Record(ENrbfRecord::ClassWithMembersAndTypes).I32(1).Str("Node").I32(3).Str("n").Str("s").Str("next");
  // The three member type codes come first, then the extra data for those that need it: 8 for the
  // Int32 member, and a name and library id for the class member. The last 2 is the library of
  // Node itself.
  expected.U8(0).U8(1).U8(4).U8(8).Str("Node").I32(2).I32(2);
  // The linked node is not nested here. The root only refers to id 4, whose record follows once
  // the root's values are complete.
  expected.I32(5).Record(ENrbfRecord::BinaryObjectString).I32(3).Str("hi").Reference(4);
  // The second node repeats neither names nor types: it gives its own id 4 and points to object 1
  // for the description.
  expected.Record(ENrbfRecord::ClassWithId).I32(4).I32(1);
  expected.I32(6).Record(ENrbfRecord::ObjectNull).Record(ENrbfRecord::ObjectNull);
  expected.End();
  EXPECT_EQ(Write(root), expected.Bytes());
}

TEST(NrbfWriterTest, SharedObjectsAndStringsAreWrittenOnce) {
  auto color = NrbfObject::Make("ColorRecord", kLib);
  color->Add("r", 1.0f);
  // The two names have equal text but are separate string objects. Sharing goes by identity, so
  // copies of one value are written once and referred to later, while the other is written again;
  // that makes two occurrences, not one or three.
  NrbfValue name("Игрок");
  NrbfValue other("Игрок");
  auto second = NrbfObject::Make("ColorRecord", kLib);
  second->Add("r", 2.0f);
  auto root = NrbfArray::Make(NrbfMemberType::Object(), {color, name, color, name, other, second});
  Bytes bytes = Write(root);
  EXPECT_EQ(Occurrences(bytes, "Игрок"), 2u);
  EXPECT_EQ(Occurrences(bytes, "ColorRecord"), 1u);  // the second class instance reuses the first's description

  NrbfArrayPtr read = Read(bytes).AsArray();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Size(), 6u);
  // Pointer comparison is intended: reading must restore the sharing, not just equal contents.
  EXPECT_EQ(read->At(0).AsObject(), read->At(2).AsObject());
  EXPECT_EQ(read->At(1).AsString(), read->At(3).AsString());
  EXPECT_NE(read->At(1).AsString(), read->At(4).AsString());
  EXPECT_EQ(*read->At(4).AsString(), "Игрок");
  EXPECT_NE(read->At(5).AsObject(), read->At(0).AsObject());
  // Two separate instances of one class share a single description object after reading.
  EXPECT_EQ(read->At(5).AsObject()->Info(), read->At(0).AsObject()->Info());
}

TEST(NrbfWriterTest, NullsInArraysAreWrittenInRuns) {
  struct Case {
    size_t nulls;
    Bytes record;
  };
  // One null has its own record, 2 to 255 use a record with a one-byte count, and from 256 on the
  // count takes four bytes. 70000 is 0x00011170, stored as 0x70 0x11 0x01 0x00.
  const Case cases[] = {
      {1, {0x0A}},
      {2, {0x0D, 0x02}},
      {255, {0x0D, 0xFF}},
      {256, {0x0E, 0x00, 0x01, 0x00, 0x00}},
      {70000, {0x0E, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    // Default-constructed values are null, so only the first and last items need setting.
    std::vector<NrbfValue> items(c.nulls + 2);
    items.front() = "first";
    items.back() = "last";
    Bytes bytes = Write(NrbfArray::Make(NrbfMemberType::String(), items));
    // The run is framed by the last letter of "first" and the record code of the next string.
    // Without that frame, a null run split into several records could still match.
    Bytes between = {'t'};
    between.insert(between.end(), c.record.begin(), c.record.end());
    between.push_back(static_cast<uint8_t>(ENrbfRecord::BinaryObjectString));
    EXPECT_TRUE(Contains(bytes, between)) << c.nulls;
    NrbfArrayPtr read = Read(bytes).AsArray();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Size(), c.nulls + 2);
    EXPECT_EQ(*read->At(c.nulls + 1).AsString(), "last");
    // Checks the last null before the closing string, which would be off if the reader miscounted
    // the run by one.
    EXPECT_TRUE(read->At(c.nulls).IsNull());
  }
}

TEST(NrbfWriterTest, StructsAreInlineUnderNegativeIdsAndNeverShared) {
  auto cell = NrbfObject::Make("GridPoint", kLib);
  cell->SetValueType(true);
  cell->Add("x", 3).Add("y", -4);
  auto holder = NrbfObject::Make("Holder", kLib);
  // The same struct object goes into both members. A struct has value semantics, so the writer
  // must emit two copies rather than a reference.
  holder->Add("a", cell).Add("b", cell);
  Bytes bytes = Write(holder);
  // Holder (id 1), library (2), then GridPoint inline as id -3 and a copy as id -4 reusing it.
  NrbfStreamBuilder inlineRecords;
  inlineRecords.I32(-3).Str("GridPoint");
  EXPECT_TRUE(Contains(bytes, inlineRecords.Bytes()));
  NrbfStreamBuilder reuse;
  // The first -4 is the id of the copy and -3 the object whose description it reuses; 3 and the
  // final -4 are the values of x and y.
  reuse.Record(ENrbfRecord::ClassWithId).I32(-4).I32(-3).I32(3).I32(-4);
  EXPECT_TRUE(Contains(bytes, reuse.Bytes()));

  NrbfObjectPtr read = Read(bytes).AsObject();
  NrbfObjectPtr a = read->GetObject("a");
  NrbfObjectPtr b = read->GetObject("b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsValueType());
  EXPECT_EQ(b->Get<int32_t>("y"), -4);
  // The copies come back as two objects, yet writing them again gives the same bytes, since
  // structs are written out per use anyway.
  EXPECT_EQ(Write(read), bytes);
}

TEST(NrbfWriterTest, ArraysOfEveryShapeRoundTrip) {
  // Elements are set by flat index with the last dimension varying fastest, so in a 2 by 3 grid
  // index 3 is the start of the second row.
  auto grid = std::make_shared<NrbfArray>(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), std::vector<int32_t>{2, 3});
  for (size_t i = 0; i < 6; ++i) grid->Set(i, static_cast<int32_t>(i * 10));
  auto names = std::make_shared<NrbfArray>(NrbfMemberType::String(), std::vector<int32_t>{2, 2});
  names->Set(1, "b");
  names->Set(2, "c");
  // The lower bound of 5 only describes the array's own index range. Set() and At() still take a
  // position from 0, so position 1 here corresponds to index 6.
  auto offset = std::make_shared<NrbfArray>(NrbfMemberType::Class("Box", kLib), std::vector<int32_t>{2}, std::vector<int32_t>{5});
  offset->Set(1, Box(1));
  // The second element is a null array and the third an empty one; the two must stay distinct.
  auto jagged = NrbfArray::Make(NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int16),
                                {NrbfArray::MakeValues<int16_t>({-1, 2}), {}, NrbfArray::MakeValues<int16_t>({})});
  auto holder = NrbfObject::Make("Arrays", kLib);
  holder->Add("grid", grid).Add("names", names).Add("offset", offset).Add("jagged", jagged);
  // The three characters take one, two and three bytes in UTF-8, so a reader that assumed a fixed
  // width would lose its place.
  holder->Add("chars", NrbfArray::MakeValues<char16_t>({u'a', u'Ж', u'€'}));
  // Decimals are kept as text, which preserves the lowest .NET decimal without rounding it through
  // a double.
  holder->Add("money", NrbfArray::MakeValues<NrbfDecimal>({{"1.5"}, {"-79228162514264337593543950335"}}));
  holder->Add("flags", NrbfArray::MakeValues<bool>({true, false, true}));
  holder->Add("times", NrbfArray::MakeValues<NrbfDateTime>({NrbfDateTime::FromTicks(5, 2)}));
  holder->Add("empty", NrbfArray::MakeValues<double>({}));

  Bytes bytes = Write(holder);
  NrbfObjectPtr read = Read(bytes).AsObject();
  ASSERT_TRUE(read);
  NrbfArrayPtr readGrid = read->GetArray("grid");
  EXPECT_EQ(readGrid->Lengths(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(*readGrid->Values<int32_t>(), (std::vector<int32_t>{0, 10, 20, 30, 40, 50}));
  NrbfArrayPtr readNames = read->GetArray("names");
  EXPECT_EQ(readNames->Rank(), 2);
  EXPECT_TRUE(readNames->At(0).IsNull());
  EXPECT_EQ(*readNames->At(2).AsString(), "c");
  NrbfArrayPtr readOffset = read->GetArray("offset");
  EXPECT_EQ(readOffset->LowerBounds(), (std::vector<int32_t>{5}));
  EXPECT_EQ(*readOffset->At(1).AsObject()->Member("value").As<int32_t>(), 1);
  NrbfArrayPtr readJagged = read->GetArray("jagged");
  EXPECT_EQ(readJagged->ElementType(), NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int16));
  EXPECT_EQ(*readJagged->At(0).AsArray()->Values<int16_t>(), (std::vector<int16_t>{-1, 2}));
  EXPECT_TRUE(readJagged->At(1).IsNull());
  EXPECT_EQ(read->GetValues<char16_t>("chars"), (std::vector<char16_t>{u'a', u'Ж', u'€'}));
  EXPECT_EQ(read->GetValues<NrbfDecimal>("money")[1].text, "-79228162514264337593543950335");
  EXPECT_EQ(read->GetValues<bool>("flags"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(read->GetValues<NrbfDateTime>("times")[0].Kind(), 2);
  EXPECT_TRUE(read->GetValues<double>("empty").empty());
  // Writing the result again and comparing bytes also covers what the checks above leave out, such
  // as the flags' element type or the shape of the empty array.
  EXPECT_EQ(Write(read), bytes);
}

TEST(NrbfWriterTest, SampleSavesRoundTrip) {
  for (const char* name : {"full", "single", "empty"}) {
    savefixture::PlayerStateList sample = savefixture::Sample(name);
    Bytes bytes = Write(savefixture::ToNrbf(sample));
    NrbfValue root = Read(bytes);
    // The samples are compared as text, which shows the whole difference when a save does not
    // match.
    EXPECT_EQ(savefixture::Text(savefixture::ListFrom(root)), savefixture::Text(sample)) << name;
    EXPECT_EQ(Write(root), bytes) << name;
  }
}

TEST(NrbfWriterTest, RefusesGraphsTheFormatCannotHold) {
  // Add() accepts a value that does not match the declared type, so the mismatch surfaces only
  // when the graph is written.
  auto member = [](NrbfMemberType type, NrbfValue value) {
    auto object = NrbfObject::Make("Bad", kLib);
    object->Add("m", std::move(type), std::move(value));
    return NrbfValue(object);
  };
  // The member is added as null under its declared type first and pointed at its owner afterwards.
  // Since structs are written inline, such a loop would have no end.
  auto selfStruct = NrbfObject::Make("Loop", kLib);
  selfStruct->SetValueType(true);
  selfStruct->Add("self", NrbfMemberType::Class("Loop", kLib), {});
  selfStruct->Set("self", selfStruct);
  auto cleared = NrbfObject::Make("Cleared", kLib);
  cleared->Add("x", 1);
  cleared->ClearValues();
  struct Case {
    NrbfValue root;
    std::string error;
  };
  // The expected texts are fragments: they name the member or array element at fault where the
  // writer can place it. 0xD800 is half of a surrogate pair and has no UTF-8 form of its own, and
  // "1e5" fails because an exponent is not accepted in a decimal.
  const Case cases[] = {
      {member(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), 1.5f), "Bad.m: declared Int32 but holds Single"},
      {member(NrbfMemberType::Primitive(ENrbfPrimitive::Int32), {}), "Bad.m: declared Int32 but holds null"},
      {member(NrbfMemberType::String(), Box(1)), "Bad.m: declared System.String but holds object Box"},
      {member(NrbfMemberType::Class("Box", kLib), "text"), "declared Box but holds String"},
      {member(NrbfMemberType::PrimitiveArray(ENrbfPrimitive::Int32), NrbfArray::MakeValues<float>({1})),
       "declared System.Int32[] but holds array of System.Single"},
      {member(NrbfMemberType::Class("Box", ""), {}), "Bad.m: a class type needs a name and a library"},
      {member(NrbfMemberType::Primitive(ENrbfPrimitive::String), {}), "String is not a primitive type"},
      {member(NrbfMemberType::Primitive(ENrbfPrimitive::Char), char16_t{0xD800}), "Bad.m: Char value cannot be encoded"},
      {member(NrbfMemberType::Primitive(ENrbfPrimitive::Decimal), NrbfDecimal{"1e5"}), "Decimal value cannot be encoded"},
      {NrbfArray::MakeValues<NrbfDecimal>({{"1"}, {"x"}}), "element 1 of an array of System.Decimal cannot be encoded"},
      {selfStruct, "a struct contains itself"},
      {cleared, "its values were cleared"},
      {NrbfValue(), "the root must be an object, an array or a string, not null"},
      {NrbfValue(7), "not Int32"},
  };
  for (const Case& c : cases) {
    // Each case gets its own writer, so an error left by one cannot satisfy the next.
    NrbfWriter writer;
    EXPECT_FALSE(writer.Write(c.root)) << c.error;
    EXPECT_THAT(writer.Error(), HasSubstr(c.error));
  }
  selfStruct->ClearValues();  // the loop would outlive the test
  NrbfWriter deep(NrbfWriter::Limits{3});
  auto outer = NrbfObject::Make("S", kLib);
  NrbfObjectPtr at = outer;
  // Hangs five structs, each inside the previous one, below an ordinary object. With a limit of 3
  // the writer must give up before it reaches the innermost.
  for (int i = 0; i < 5; ++i) {
    auto inner = NrbfObject::Make("S", kLib);
    inner->SetValueType(true);
    at->Add("s", inner);
    at = inner;
  }
  EXPECT_FALSE(deep.Write(outer));
  EXPECT_THAT(deep.Error(), HasSubstr("structs nest deeper than 3"));
}

// [SECTION] Reading what other writers produce

TEST(NrbfReaderTest, ReadsRecordsWithoutMemberTypes) {
  // Untyped classes carry every value as a record: boxed primitives, strings, references
  // (here forward, to a string written at the top level), and libraries may come in between.
  NrbfStreamBuilder s;
  s.Header(1).Library(2);
  // This record lists only member names and ends with library id 2. With no types given, each
  // value below has to bring its own record.
  s.Record(ENrbfRecord::ClassWithMembers).I32(1).Str("Old").I32(3).Str("n").Str("s").Str("v").I32(2);
  s.Record(ENrbfRecord::MemberPrimitiveTyped).U8(static_cast<uint8_t>(ENrbfPrimitive::Int16)).U8(0x34).U8(0x12);
  // String 5 appears only after this object is complete, so the reader has to keep the slot open
  // and fill it in later.
  s.Reference(5);
  // The library record stands between the second and third value of an unfinished object. It
  // defines an id and must not be taken as the value of "v".
  s.Library(3, "Other");
  s.Record(ENrbfRecord::SystemClassWithMembers).I32(4).Str("System.Version").I32(1).Str("_Major");
  s.Record(ENrbfRecord::MemberPrimitiveTyped).U8(static_cast<uint8_t>(ENrbfPrimitive::Int32)).I32(4);
  s.Record(ENrbfRecord::BinaryObjectString).I32(5).Str("later");
  s.End();
  NrbfObjectPtr old = Read(s.Bytes()).AsObject();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->LibraryName(), "Lib");
  EXPECT_EQ(old->Get<int16_t>("n"), 0x1234);
  EXPECT_EQ(old->GetString("s"), "later");
  NrbfObjectPtr version = old->GetObject("v");
  EXPECT_TRUE(version->IsSystemClass());
  EXPECT_EQ(version->Get<int32_t>("_Major"), 4);
  // The stream gave no type for the member, so it is reported as Object even though the value read
  // is an Int32.
  EXPECT_EQ(version->MemberType(0), NrbfMemberType::Object());
}

TEST(NrbfReaderTest, ReadsArrayRecordsAsDotNetWritesThem) {
  // int[2,3] as Mono writes it, and a Class-typed BinaryArray with a null run.
  NrbfStreamBuilder s;
  s.Header(1).Record(ENrbfRecord::ArraySingleObject).I32(1).I32(3);
  s.Reference(2).Reference(3).Record(ENrbfRecord::MemberPrimitiveTyped).U8(static_cast<uint8_t>(ENrbfPrimitive::Double));
  // The double is written as two 32-bit halves, low half first: 0x3FF8000000000000 is 1.5.
  s.I32(0).I32(0x3FF80000);
  s.Record(ENrbfRecord::BinaryArray).I32(2).U8(static_cast<uint8_t>(ENrbfArrayShape::Rectangular)).I32(2).I32(2).I32(3);
  s.U8(static_cast<uint8_t>(ENrbfBinaryType::Primitive)).U8(static_cast<uint8_t>(ENrbfPrimitive::Int32));
  for (int32_t i = 1; i <= 6; ++i) s.I32(i);
  s.Library(4);
  s.Record(ENrbfRecord::BinaryArray).I32(3).U8(static_cast<uint8_t>(ENrbfArrayShape::Single)).I32(1).I32(5);
  s.U8(static_cast<uint8_t>(ENrbfBinaryType::Class)).Str("Box").I32(4);
  // Four nulls and one box make up the five elements. The last ObjectNull is the value inside the
  // box, not a sixth element.
  s.Record(ENrbfRecord::ObjectNullMultiple256).U8(4).BoxClass(5, "Box", 4).Record(ENrbfRecord::ObjectNull);
  s.End();
  NrbfArrayPtr root = Read(s.Bytes()).AsArray();
  ASSERT_TRUE(root);
  EXPECT_EQ(*root->At(2).As<double>(), 1.5);
  NrbfArrayPtr grid = root->At(0).AsArray();
  EXPECT_EQ(grid->Lengths(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(*grid->Values<int32_t>(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  NrbfArrayPtr boxes = root->At(1).AsArray();
  EXPECT_EQ(boxes->ElementType(), NrbfMemberType::Class("Box", "Lib"));
  EXPECT_TRUE(boxes->At(3).IsNull());
  EXPECT_EQ(boxes->At(4).AsObject()->ClassName(), "Box");
}

// [SECTION] Broken streams

struct BadStream {
  std::string name;
  Bytes bytes;
  std::string error;
  size_t offset = kAnyOffset;
};

// Gives the common opening with root id 1 and library id 2, so the cases below can concentrate on
// the record that is wrong.
NrbfStreamBuilder Start() {
  NrbfStreamBuilder s;
  s.Header(1).Library(2);
  return s;
}

// The header is one record byte and four 32-bit numbers, 17 in all. The library record is one
// byte, a four-byte id, a length byte and the three letters of "Lib", 9 in all.
constexpr size_t kAfterStart = 17 + 9;  // the header, then the library record

// A class "A" with one member of the given type info; its value follows.
NrbfStreamBuilder OneMember(ENrbfBinaryType type, int extra = -1, const std::string& member = "m") {
  NrbfStreamBuilder s = Start();
  s.Record(ENrbfRecord::ClassWithMembersAndTypes).I32(1).Str("A").I32(1).Str(member).U8(static_cast<uint8_t>(type));
  // A negative value means that the type code takes no extra byte; a primitive or primitive array
  // needs one for its element code.
  if (extra >= 0) s.U8(static_cast<uint8_t>(extra));
  return s.I32(2);
}

// Many streams stop right after the faulty part. The reader must therefore complain about the
// fault itself and not about the data running out, and the expected messages tell the two apart.
std::vector<BadStream> BadStreams() {
  const auto primitive = ENrbfBinaryType::Primitive;
  auto p = [](ENrbfPrimitive code) { return static_cast<int>(code); };
  std::vector<BadStream> cases;
  cases.push_back({"empty", {}, "the data is empty", 0});
  cases.push_back({"no header", NrbfStreamBuilder().Library(2).End().Bytes(), "starts with BinaryLibrary"});
  cases.push_back({"version", NrbfStreamBuilder().Header(1, 2, 0).End().Bytes(), "format version 2.0 is not 1.0"});
  cases.push_back({"no end", Start().IntClass(1, "A", {"x"}, 2).I32(5).Bytes(), "without a MessageEnd"});
  cases.push_back({"trailing", Start().IntClass(1, "A", {"x"}, 2).I32(5).End().U8(0).Bytes(), "1 bytes follow"});
  cases.push_back({"unknown record", Start().U8(0x30).Bytes(), "record type 48 cannot stand", kAfterStart});
  cases.push_back({"method call", Start().Record(ENrbfRecord::MethodCall).Bytes(), "remoting call"});
  cases.push_back({"null at top", Start().Record(ENrbfRecord::ObjectNull).Bytes(), "ObjectNull cannot stand"});
  // The first class record with its value takes 23 bytes: 1 for the record code, 4 for the id, 2
  // for "A", 4 for the count, 2 for "x", 2 for the type, 4 for the library and 4 for the value.
  // The error must point at the second record.
  cases.push_back({"id twice", Start().IntClass(1, "A", {"x"}, 2).I32(5).IntClass(1, "A", {"x"}, 2).I32(6).End().Bytes(),
                   "object id 1 is defined twice", kAfterStart + 23});
  cases.push_back({"id zero", Start().IntClass(0, "A", {}, 2).End().Bytes(), "object id 0"});
  // A missing target is only certain at the end of the stream, yet the reported offset is that of
  // the reference, 22 bytes after the start of the class record.
  cases.push_back({"dangling", Start().BoxClass(1, "B", 2).Reference(7).End().Bytes(),
                   "MemberReference to object 7, which is never defined", kAfterStart + 22});
  cases.push_back({"no root", NrbfStreamBuilder().Header(9).Library(2).IntClass(1, "A", {}, 2).End().Bytes(),
                   "root object 9 is never defined"});
  cases.push_back({"root id zero", NrbfStreamBuilder().Header(0).End().Bytes(), "the root id is 0"});
  cases.push_back({"unknown metadata", Start().Record(ENrbfRecord::ClassWithId).I32(1).I32(5).End().Bytes(),
                   "reuses the description of object 5"});
  cases.push_back({"unknown library", NrbfStreamBuilder().Header(1).IntClass(1, "A", {"x"}, 3).I32(1).End().Bytes(),
                   "library id 3 is not defined"});
  cases.push_back({"library twice", Start().Library(2).Bytes(), "library id 2 is defined twice"});
  // The claimed count is refused as such: no member name follows it, so reading names one by one
  // would report truncated data instead.
  cases.push_back({"member count", Start().Record(ENrbfRecord::ClassWithMembersAndTypes).I32(1).Str("A").I32(1000000).Bytes(),
                   "claims 1000000 members"});
  cases.push_back({"member twice", Start().IntClass(1, "A", {"x", "x"}, 2).I32(1).I32(2).End().Bytes(),
                   "names member x twice"});
  cases.push_back({"member type code", OneMember(static_cast<ENrbfBinaryType>(9)).Bytes(), "unknown member type code 9"});
  // A class, or a class named by a member type, without a name (or library name) is nothing .NET
  // could load, and our writer could not write it back.
  auto classMember = [](NrbfStreamBuilder s, ENrbfBinaryType type, const std::string& className) {
    s.Record(ENrbfRecord::ClassWithMembersAndTypes).I32(1).Str("A").I32(1).Str("m").U8(static_cast<uint8_t>(type));
    return s.Str(className);
  };
  cases.push_back({"nameless class", Start().IntClass(1, "", {"x"}, 2).I32(1).End().Bytes(),
                   "a class record without a class name", kAfterStart});
  cases.push_back({"nameless system member type",
                   classMember(Start(), ENrbfBinaryType::SystemClass, "").I32(2).Record(ENrbfRecord::ObjectNull).End().Bytes(),
                   "a member type names a class without a name", kAfterStart});
  // Of the two library ids, the first belongs to the member type and the second to class A.
  cases.push_back({"nameless member type",
                   classMember(Start(), ENrbfBinaryType::Class, "").I32(2).I32(2).Record(ENrbfRecord::ObjectNull).End().Bytes(),
                   "a member type names a class without a name", kAfterStart});
  // The nameless library record is 6 bytes long: code, id and a zero length. The error is placed
  // at the class record after it, because that is where the library is used.
  cases.push_back({"member type in a nameless library",
                   classMember(Start().Library(3, ""), ENrbfBinaryType::Class, "B").I32(3).I32(2)
                       .Record(ENrbfRecord::ObjectNull).End().Bytes(),
                   "member type B names a library without a name", kAfterStart + 6});
  cases.push_back({"primitive code 17", OneMember(primitive, p(ENrbfPrimitive::Null)).Bytes(),
                   "unknown primitive type code 17"});
  cases.push_back({"primitive code 4", OneMember(primitive, 4).Bytes(), "unknown primitive type code 4"});
  cases.push_back({"negative length", Start().Record(ENrbfRecord::ArraySingleObject).I32(1).I32(-1).Bytes(), "is negative"});
  // Primitive values take up a known number of bytes, so the claimed count can be checked against
  // the data that is left before storage is set aside.
  cases.push_back({"huge primitive array",
                   Start().Record(ENrbfRecord::ArraySinglePrimitive).I32(1).I32(0x7FFFFFFF).U8(p(ENrbfPrimitive::Int32)).Bytes(),
                   "2147483647 Int32 values cannot fit"});
  // Object arrays need a budget of their own, since a null run lets a few bytes stand for a huge
  // number of elements.
  cases.push_back({"array budget", Start().Record(ENrbfRecord::ArraySingleObject).I32(1).I32(1 << 30).Bytes(),
                   "more than 1048576 elements"});
  // Each array fits the limit of 1048576 alone, but together they ask for 1200000. The budget
  // therefore has to be counted over the whole stream and not per array.
  cases.push_back({"shared array budget",
                   Start()
                       .Record(ENrbfRecord::ArraySingleObject).I32(1).I32(600000).Record(ENrbfRecord::ObjectNullMultiple).I32(600000)
                       .Record(ENrbfRecord::ArraySingleObject).I32(2).I32(600000).Bytes(),
                   "more than 1048576 elements"});
  cases.push_back({"rank", Start().Record(ENrbfRecord::BinaryArray).I32(1).U8(0).I32(2).Bytes(), "rank 2 and shape 0"});
  cases.push_back({"shape", Start().Record(ENrbfRecord::BinaryArray).I32(1).U8(9).I32(1).Bytes(), "unknown array shape 9"});
  // 65536 times 65536 is 2^32, which would wrap to 0 in 32-bit arithmetic and pass as an empty
  // array.
  cases.push_back({"rectangular overflow",
                   Start().Record(ENrbfRecord::BinaryArray).I32(1).U8(2).I32(2).I32(65536).I32(65536).Bytes(),
                   "more than 2^31 elements"});
  cases.push_back({"long null run",
                   Start().Record(ENrbfRecord::ArraySingleObject).I32(1).I32(2).Record(ENrbfRecord::ObjectNullMultiple256).U8(3).Bytes(),
                   "a run of 3 nulls does not fit the array's 2 remaining"});
  // A run of zero would fill no element, so it is refused rather than skipped.
  cases.push_back({"empty null run",
                   Start().Record(ENrbfRecord::ArraySingleObject).I32(1).I32(2).Record(ENrbfRecord::ObjectNullMultiple256).U8(0).Bytes(),
                   "a run of 0 nulls"});
  // Runs of nulls belong to arrays only; a class member takes exactly one value.
  cases.push_back({"null run in class", Start().BoxClass(1, "B", 2).Record(ENrbfRecord::ObjectNullMultiple256).U8(2).Bytes(),
                   "a run of nulls inside B"});
  cases.push_back({"boxed in string member",
                   OneMember(ENrbfBinaryType::String).Record(ENrbfRecord::MemberPrimitiveTyped).U8(8).I32(1).Bytes(),
                   "a boxed primitive in A.m (declared System.String)"});
  cases.push_back({"boxed string code", Start().BoxClass(1, "B", 2).Record(ENrbfRecord::MemberPrimitiveTyped).U8(18).Bytes(),
                   "boxed primitive of unknown type code 18"});
  cases.push_back({"string in array member",
                   OneMember(ENrbfBinaryType::StringArray).Record(ENrbfRecord::BinaryObjectString).I32(3).Str("s").Bytes(),
                   "a string in A.m"});
  cases.push_back({"object in array member", OneMember(ENrbfBinaryType::ObjectArray).BoxClass(3, "B", 2).Bytes(),
                   "an object in A.m"});
  cases.push_back({"end inside object", OneMember(ENrbfBinaryType::Object).End().Bytes(), "unexpected MessageEnd"});
  cases.push_back({"bad char", OneMember(primitive, p(ENrbfPrimitive::Char)).U8(0xFF).End().Bytes(), "bad or truncated Char"});
  // These three bytes spell U+D800, a lone surrogate, which UTF-8 does not allow.
  cases.push_back({"surrogate char", OneMember(primitive, p(ENrbfPrimitive::Char)).U8(0xED).U8(0xA0).U8(0x80).End().Bytes(),
                   "bad or truncated Char"});
  // '/' spelt in two and in three bytes: a longer form than the character needs is refused, so
  // no filter that looks for the short form can be walked around.
  cases.push_back({"overlong two-byte char", OneMember(primitive, p(ENrbfPrimitive::Char)).U8(0xC0).U8(0xAF).End().Bytes(),
                   "bad or truncated Char"});
  cases.push_back({"overlong three-byte char",
                   OneMember(primitive, p(ENrbfPrimitive::Char)).U8(0xE0).U8(0x80).U8(0xAF).End().Bytes(),
                   "bad or truncated Char"});
  cases.push_back({"bad decimal", OneMember(primitive, p(ENrbfPrimitive::Decimal)).Str("1e5").End().Bytes(),
                   "bad or truncated Decimal"});
  // Object 1 is A itself, so the target exists and only its type is wrong for a string member.
  cases.push_back({"misfit reference",
                   OneMember(ENrbfBinaryType::String).Reference(1).End().Bytes(), "MemberReference to object 1 (object A) in A.m, declared System.String"});
  // The class record is 19 bytes long up to its value, so the error points at the array record
  // that does not fit the declared type.
  cases.push_back({"array of another type",
                   OneMember(ENrbfBinaryType::PrimitiveArray, p(ENrbfPrimitive::Int64))
                       .Record(ENrbfRecord::ArraySinglePrimitive).I32(3).I32(1).U8(p(ENrbfPrimitive::Int32)).I32(7).End().Bytes(),
                   "array of System.Int32 in A.m (declared System.Int64[])", kAfterStart + 19});
  // The reference comes before its array, so its type can be checked only after the target has
  // been read.
  cases.push_back({"reference to an array of another type",
                   OneMember(ENrbfBinaryType::StringArray).Reference(3)
                       .Record(ENrbfRecord::ArraySingleObject).I32(3).I32(0).End().Bytes(),
                   "MemberReference to object 3 (array of System.Object) in A.m, declared System.String[]"});
  // The box refers to itself, the smallest possible cycle.
  cases.push_back({"cycle", Start().BoxClass(1, "B", 2).Reference(1).End().Bytes(), "the object graph has a cycle"});
  // The string claims 50 bytes and has one. The offset is the start of the record, not the place
  // where the data ran out.
  cases.push_back({"truncated string",
                   Start().Record(ENrbfRecord::BinaryObjectString).I32(1).U8(50).U8('a').Bytes(),
                   "the data ends inside a BinaryObjectString", kAfterStart});
  return cases;
}

TEST(NrbfReaderTest, RejectsBrokenStreamsWithTheirPlaceAndReason) {
  // A fresh reader per case keeps errors and offsets apart, and the case name identifies the
  // stream in a failure.
  for (const BadStream& c : BadStreams()) {
    NrbfReader reader;
    EXPECT_FALSE(reader.Read(c.bytes)) << c.name;
    EXPECT_THAT(reader.Error(), HasSubstr(c.error)) << c.name;
    if (c.offset != kAnyOffset) {
      EXPECT_EQ(reader.ErrorOffset(), c.offset) << c.name << ": " << reader.Error();
    }
  }
}

// [SECTION] Limits

// A chain of Box objects, each holding the next: inline (nested records) or by reference.
Bytes Chain(int length, bool inlined) {
  NrbfStreamBuilder s;
  // The library id lies far above the ids of the boxes, which run up to the chain's length, so the
  // two cannot clash.
  s.Header(1).Library(1000000);
  s.BoxClass(1, "Box", 1000000);
  // Each round supplies the value the previous box is still waiting for: either the next box
  // itself, or a reference followed by that box as a separate top-level record. The null after the
  // loop closes the last box.
  for (int id = 2; id <= length; ++id) {
    if (inlined) {
      s.Record(ENrbfRecord::ClassWithId).I32(id).I32(1);
    } else {
      s.Reference(id).Record(ENrbfRecord::ClassWithId).I32(id).I32(1);
    }
  }
  s.Record(ENrbfRecord::ObjectNull);
  return s.End().Bytes();
}

TEST(NrbfReaderTest, DeepNestingIsRefusedWithoutRecursion) {
  for (bool inlined : {true, false}) {
    NrbfReader reader;
    // The two forms meet different limits: inline boxes nest while records are being read, whereas
    // linked boxes are all top-level records and only their graph is deep. At such lengths, a
    // reader that called itself per level could exhaust the stack.
    EXPECT_FALSE(reader.Read(Chain(inlined ? 200000 : 50000, inlined)));
    EXPECT_THAT(reader.Error(), HasSubstr(inlined ? "objects nest deeper than 64 records" : "nested deeper than 64"));

    // With the limit raised to 300, a chain of 250 must load in full, so the refusals above come
    // from the limit and not from the shape of the stream.
    NrbfReader deep(NrbfReader::Limits{300, size_t{1} << 20});
    std::optional<NrbfValue> root = deep.Read(Chain(250, inlined));
    ASSERT_TRUE(root) << deep.Error();
    int length = 0;
    for (NrbfObjectPtr box = root->AsObject(); box; box = box->GetObject("value")) ++length;
    EXPECT_EQ(length, 250);
  }
}

TEST(NrbfReaderTest, DepthIsTheLongestChainNotTheFirstPathFound) {
  // The root holds v and a1; a1 -> ... -> a40 -> v -> b1 -> ... -> b40. The walk meets v first
  // straight from the root, so no path it walks is deeper than 42, yet the graph is 82 deep.
  NrbfStreamBuilder s;
  s.Header(1).Library(1000);
  // The shared box v is object 2. The root lists it before object 43, where the longer way to v
  // begins.
  s.Record(ENrbfRecord::ArraySingleObject).I32(1).I32(2).Reference(2).Reference(43);
  s.BoxClass(2, "Box", 1000).Reference(3);
  for (int id = 3; id <= 82; ++id) {
    s.Record(ENrbfRecord::ClassWithId).I32(id).I32(2);
    // The ids form two stretches: 2 to 42 run from v to a final null, and 43 to 82 run back to 2.
    // The longest chain is the root, 40 boxes, v and 40 more boxes, 82 in all.
    if (id == 42) {
      s.Record(ENrbfRecord::ObjectNull);
    } else {
      s.Reference(id == 82 ? 2 : id + 1);
    }
  }
  s.End();
  NrbfReader reader;
  EXPECT_FALSE(reader.Read(s.Bytes()));
  EXPECT_THAT(reader.Error(), HasSubstr("nested deeper than 64"));
  // The root itself counts as one level. A limit of 82 therefore just admits this graph and 81
  // refuses it, which pins the depth exactly.
  NrbfReader roomy(NrbfReader::Limits{82, size_t{1} << 20});
  EXPECT_TRUE(roomy.Read(s.Bytes())) << roomy.Error();
  NrbfReader tight(NrbfReader::Limits{81, size_t{1} << 20});
  EXPECT_FALSE(tight.Read(s.Bytes()));
}

}  // namespace
}  // namespace engine

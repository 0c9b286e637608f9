// MS-NRBF reader: a loop over records with an explicit stack of objects being filled.
#include "platform/serial/NrbfReader.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/serial/AddressTable.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/IdTable.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfPrimitiveCodec.h"
#include "platform/serial/NrbfRecord.h"

namespace engine {

namespace {

// The most dimensions a .NET array can have. It also bounds the vectors that ReadBinaryArray sizes
// from the rank.
constexpr int kMaxRank = 32;

// Codes 1 to 5 run from ClassWithId to ClassWithMembersAndTypes, the records that describe an
// object.
bool IsClassRecord(uint8_t code) { return code >= 1 && code <= 5; }

bool IsArrayRecord(uint8_t code) {
  auto record = static_cast<ENrbfRecord>(code);
  return record == ENrbfRecord::BinaryArray || record == ENrbfRecord::ArraySinglePrimitive ||
         record == ENrbfRecord::ArraySingleObject || record == ENrbfRecord::ArraySingleString;
}

std::string Hex(size_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%zx", offset);
  return text;
}

// Turns one stream into one value, for a single Run. Records that define an object, array or
// string enter objects_ by id; those with members or elements still to come also push a frame, and
// the main loop fills the innermost frame one step at a time. References are noted and patched
// after the last record, since they may point forward. The finished graph is then checked for
// cycles and depth, and the destructor releases what the caller does not receive.
class StreamParser {
 public:
  // limits_ is a reference, so the limits passed in must outlive the parser.
  StreamParser(std::span<const uint8_t> bytes, const NrbfReader::Limits& limits)
      : in_(bytes), size_(bytes.size()), limits_(limits) {}
  ~StreamParser();
  // The destructor empties containers that a copy would share, so a copy could clear values still
  // in use.
  StreamParser(const StreamParser&) = delete;
  StreamParser& operator=(const StreamParser&) = delete;

  std::optional<NrbfValue> Run();
  const std::string& Error() const { return error_; }
  size_t ErrorOffset() const { return errorOffset_; }

 private:
  // A class or array whose members are being read. The containers themselves live in objects_.
  struct Frame {
    // One of object and array is set and the other is null. Both are raw pointers, valid because
    // Register puts the container into objects_ before its frame is pushed.
    NrbfObject* object = nullptr;
    NrbfArray* array = nullptr;
    // The next slot to read; the frame is finished when it reaches count.
    size_t next = 0;
    size_t count = 0;
  };
  // Where a member or element value goes.
  struct Slot {
    NrbfObject* object;
    NrbfArray* array;
    size_t index;
    // Borrowed from the container, which objects_ keeps alive. Fixups rely on this, as they hold
    // their slots until Resolve.
    const NrbfMemberType* type;

    std::string Name() const {
      return object ? object->ClassName() + "." + object->MemberName(index) : std::string("an array element");
    }
    // Arrays fill in order, so an element is appended; the index is for references resolved later.
    void Assign(NrbfValue&& value) const {
      if (object) {
        object->SetValue(index, std::move(value));
      } else {
        array->Append(std::move(value));
      }
    }
  };
  // A reference to be resolved once every object is known.
  struct Fixup {
    Slot slot;
    int32_t id;
    // Where the reference record began, so that an error found after the whole stream is read
    // still points at it.
    size_t offset;
  };

  // Blames the record being read, so recordStart_ must be set before a record's code is taken from
  // the stream.
  bool Fail(std::string reason) { return FailAt(recordStart_, std::move(reason)); }
  bool FailAt(size_t offset, std::string reason);
  bool Need(const char* what);
  size_t Left() const { return in_.Remaining(); }

  bool ReadHeader();
  bool ReadTopLevel(bool& ended);
  bool StepFrame();
  bool ReadNullRun(Frame& top, uint8_t code);
  bool ReadSlotRecord(const Slot& slot, uint8_t code);
  bool ReadValueRecord(uint8_t code, NrbfValue& value);
  bool ReadClass(uint8_t code, NrbfValue& value);
  bool ReadClassWithId(NrbfValue& value);
  bool ReadBinaryArray(NrbfValue& value);
  bool ReadSlotArray(ENrbfBinaryType elementType, NrbfValue& value);
  bool ReadPacked(int32_t id, ENrbfPrimitive code, std::vector<int32_t> lengths, std::vector<int32_t> bounds,
                  NrbfValue& value);
  bool ReadTypeInfo(ENrbfBinaryType binaryType, NrbfMemberType& type);
  bool ReadBinaryType(ENrbfBinaryType& binaryType);
  bool ReadLibrary();
  bool ReadLibraryId(std::string& name);
  bool ReadPrimitive(ENrbfPrimitive code, NrbfValue& value);
  bool ReadPrimitiveInto(const Slot& slot);
  bool Register(int32_t id, const NrbfValue& value);
  bool TakeSlots(size_t count);
  bool PushFrame(const Frame& frame);
  bool Resolve();
  bool CheckGraph(const NrbfValue& root);

  ByteReader in_;
  // The length of the data, used as the error offset for faults of the whole graph, which belong
  // to no single record.
  size_t size_;
  const NrbfReader::Limits& limits_;
  size_t recordStart_ = 0;
  std::string error_;
  size_t errorOffset_ = 0;
  int32_t rootId_ = 0;
  // Elements claimed so far by the arrays that are filled through frames, added up over the whole
  // stream. Packed primitive arrays are not counted, since ReadPacked limits them by the bytes
  // left.
  size_t slotsUsed_ = 0;
  // Values by object id. It keeps the containers alive while frames and fixups point into them
  // with raw pointers.
  IdTable<NrbfValue> objects_;
  size_t containers_ = 0;  // the objects and arrays among them
  std::unordered_map<int32_t, std::string> libraries_;
  std::vector<Frame> frames_;
  std::vector<Fixup> fixups_;
  // Every container CheckGraph reached from the root: kOpen while its members are walked, then
  // the longest chain of containers from it. The caller keeps them once the graph is accepted.
  static constexpr int kOpen = -1;
  AddressTable<int> reached_;
  // Set at the end of a successful CheckGraph; until then the destructor treats no container as
  // kept.
  bool accepted_ = false;
};

StreamParser::~StreamParser() {
  // Cut every edge the caller does not keep, so dropping the rest frees without recursion and
  // without leaking cycles. A good file usually keeps everything.
  if (accepted_ && reached_.Size() == containers_) return;
  objects_.ForEach([&](const NrbfValue& value) {
    // What a kept container points to was reached as well, so emptying the others cannot take
    // anything out of the returned graph. After a failed parse this test does not apply and every
    // container is emptied.
    if (accepted_ && reached_.Find(value.Identity())) return;
    if (NrbfObjectPtr object = value.AsObject()) object->ClearValues();
    if (NrbfArrayPtr array = value.AsArray()) array->ClearValues();
  });
}

bool StreamParser::FailAt(size_t offset, std::string reason) {
  // The first failure is the one reported; a later call leaves text and offset alone. Offset 26
  // gives a message that begins "byte 0x1a: ". The result is false so that callers can fail and
  // return in one statement.
  if (error_.empty()) {
    errorOffset_ = offset;
    error_ = "byte " + Hex(offset) + ": " + reason;
  }
  return false;
}

// One call covers a batch of reads, so it has to come before the values read are used for sizes,
// lookups or messages.
bool StreamParser::Need(const char* what) {
  if (in_.Ok()) return true;
  return Fail(std::string("the data ends inside ") + what);
}

// The order matters: the records are read to the end, then references are patched, then the root
// is looked up and its graph walked. An empty result means that error_ has been set.
std::optional<NrbfValue> StreamParser::Run() {
  if (!ReadHeader()) return std::nullopt;
  bool ended = false;
  while (!ended) {
    // While a frame is open the next bytes belong to its members. MessageEnd is therefore accepted
    // only when no object is waiting for values.
    bool ok = frames_.empty() ? ReadTopLevel(ended) : StepFrame();
    if (!ok) return std::nullopt;
  }
  if (Left() > 0) {
    FailAt(in_.Position(), std::to_string(Left()) + " bytes follow the MessageEnd record");
    return std::nullopt;
  }
  // Must run before CheckGraph: until then a reference is a null in its slot, and the walk would
  // miss the edge and any cycle through it.
  if (!Resolve()) return std::nullopt;
  // Looked up at the end because the header names the root before it is defined. The root may be a
  // string as well as an object or array.
  const NrbfValue* root = objects_.Find(rootId_);
  if (!root) {
    FailAt(size_, "the root object " + std::to_string(rootId_) + " is never defined");
    return std::nullopt;
  }
  if (!CheckGraph(*root)) return std::nullopt;
  // Copies the value while objects_ still exists. The copy shares its containers, which the
  // destructor then leaves filled.
  return *root;
}

// recordStart_ is still 0 here, so header errors point at the first byte.
bool StreamParser::ReadHeader() {
  uint8_t code = in_.ReadU8();
  if (!in_.Ok()) return Fail("the data is empty");
  if (code != static_cast<uint8_t>(ENrbfRecord::SerializedStreamHeader)) {
    return Fail("the stream starts with " + NrbfRecordName(code) + ", not a SerializedStreamHeader");
  }
  rootId_ = in_.ReadI32();
  // The value is not used, but its four bytes must be consumed for the version to be read from the
  // right place.
  in_.ReadI32();  // the headers id, for remoting only
  int32_t major = in_.ReadI32();
  int32_t minor = in_.ReadI32();
  if (!Need("the SerializedStreamHeader")) return false;
  if (major != 1 || minor != 0) {
    return Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
  }
  // Register refuses id 0, so such a root could never be found.
  if (rootId_ == 0) return Fail("the root id is 0");
  return true;
}

// Handles one record that stands outside any open object. Setting ended stops the loop in Run.
bool StreamParser::ReadTopLevel(bool& ended) {
  recordStart_ = in_.Position();
  uint8_t code = in_.ReadU8();
  if (!in_.Ok()) return Fail("the stream ends without a MessageEnd record");
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::MessageEnd: ended = true; return true;
    case ENrbfRecord::BinaryLibrary: return ReadLibrary();
    case ENrbfRecord::MethodCall:
    case ENrbfRecord::MethodReturn: return Fail(NrbfRecordName(code) + " is a remoting call, not saved data");
    default: break;
  }
  if (IsClassRecord(code) || IsArrayRecord(code) || code == static_cast<uint8_t>(ENrbfRecord::BinaryObjectString)) {
    // The value is dropped here because ReadValueRecord has already registered it by id. If it has
    // members, its frame is now open and the next step fills it.
    NrbfValue value;
    return ReadValueRecord(code, value);
  }
  return Fail(NrbfRecordName(code) + " cannot stand between objects");
}

// Does one unit of work: closes a full frame, or fills one slot, or fills a run of nulls. Nesting
// lives in frames_ and not in the call stack, so deep input does not deepen recursion.
bool StreamParser::StepFrame() {
  // This reference dies when frames_ grows, which reading a nested record can cause. Nothing may
  // use top after ReadSlotRecord has been called.
  Frame& top = frames_.back();
  if (top.next >= top.count) {
    // The parent needs no update: its next was advanced before the nested record was read.
    frames_.pop_back();
    return true;
  }
  // Holds copies of the container pointers and the index, so it stays usable after the frame
  // vector has moved.
  Slot slot{top.object, top.array, top.next,
            top.object ? &top.object->MemberType(top.next) : &top.array->ElementType()};
  // A member declared primitive has no record code in front, just its raw bytes. Arrays do not
  // come this way, because primitive elements are read whole by ReadPacked.
  if (slot.type->binaryType == ENrbfBinaryType::Primitive) {
    recordStart_ = in_.Position();
    if (!ReadPrimitiveInto(slot)) return false;
    top.next++;
    return true;
  }
  uint8_t code = 0;
  // Library definitions may stand before a member's record. They are stored and skipped until a
  // record that fills the slot turns up.
  do {
    recordStart_ = in_.Position();
    code = in_.ReadU8();
    if (!Need("an object's members")) return false;
    if (code == static_cast<uint8_t>(ENrbfRecord::BinaryLibrary) && !ReadLibrary()) return false;
  } while (code == static_cast<uint8_t>(ENrbfRecord::BinaryLibrary));
  // A run covers several slots, so it must be caught before the path below, which advances by
  // exactly one.
  if (code == static_cast<uint8_t>(ENrbfRecord::ObjectNullMultiple256) ||
      code == static_cast<uint8_t>(ENrbfRecord::ObjectNullMultiple)) {
    return ReadNullRun(top, code);
  }
  // The frame is done with before the record is read: a nested object pushes frames.
  top.next++;
  return ReadSlotRecord(slot, code);
}

bool StreamParser::ReadNullRun(Frame& top, uint8_t code) {
  if (!top.array) return Fail("a run of nulls inside " + top.object->ClassName() + ", which is not an array");
  // The 256 form has a one-byte count, up to 255; the other has an int32. Both go into int64_t so
  // that a negative count stays visible to the check.
  int64_t run = code == static_cast<uint8_t>(ENrbfRecord::ObjectNullMultiple) ? in_.ReadI32() : in_.ReadU8();
  if (!Need("a run of nulls")) return false;
  size_t room = top.count - top.next;
  // With 10 elements and 7 filled, room is 3: a run of 3 completes the array and a run of 4 fails.
  // Testing for less than 1 first keeps a negative run out of the unsigned cast.
  if (run < 1 || static_cast<uint64_t>(run) > room) {
    return Fail("a run of " + std::to_string(run) + " nulls does not fit the array's " + std::to_string(room) +
                " remaining elements");
  }
  top.next += static_cast<size_t>(run);
  // Grows the array by the same amount as next, so the next appended element still lands at its
  // own index.
  top.array->AppendNulls(static_cast<size_t>(run));
  return true;
}

// Fills one slot from the record whose code was just read. The first checks use the declared type
// and the record code; what an object or array holds is checked after its header is read.
bool StreamParser::ReadSlotRecord(const Slot& slot, uint8_t code) {
  ENrbfBinaryType declared = slot.type->binaryType;
  // A lambda, so the description is built only when an error needs it.
  auto where = [&] { return slot.Name() + " (declared " + slot.type->TypeName() + ")"; };
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::ObjectNull: slot.Assign(NrbfValue()); return true;
    // The target may not be defined yet, so its existence and type are checked in Resolve.
    case ENrbfRecord::MemberReference: {
      int32_t id = in_.ReadI32();
      if (!Need("a MemberReference")) return false;
      fixups_.push_back(Fixup{slot, id, recordStart_});
      // The null holds the place. Without it the following array elements would be appended one
      // index too low and the fixup would have no element to overwrite.
      slot.Assign(NrbfValue());
      return true;
    }
    case ENrbfRecord::MemberPrimitiveTyped: {
      // A slot with a declared primitive type gets raw bytes in StepFrame, so a primitive with its
      // own type code fits only a slot declared Object.
      if (declared != ENrbfBinaryType::Object) return Fail("a boxed primitive in " + where());
      uint8_t primitive = in_.ReadU8();
      if (!Need("a MemberPrimitiveTyped")) return false;
      if (!IsNrbfValueCode(primitive)) return Fail("a boxed primitive of unknown type code " + std::to_string(primitive));
      NrbfValue value;
      if (!ReadPrimitive(static_cast<ENrbfPrimitive>(primitive), value)) return false;
      slot.Assign(std::move(value));
      return true;
    }
    case ENrbfRecord::BinaryObjectString:
      if (declared != ENrbfBinaryType::String && declared != ENrbfBinaryType::Object) {
        return Fail("a string in " + where());
      }
      break;
    default: {
      // Class slots let array records through as well as class records; Holds makes the final
      // decision once the value is known. MessageEnd and other records that hold no value are
      // refused below.
      bool classSlot = declared == ENrbfBinaryType::Object || declared == ENrbfBinaryType::SystemClass ||
                       declared == ENrbfBinaryType::Class;
      if (IsClassRecord(code) && !classSlot) return Fail("an object in " + where());
      if (IsArrayRecord(code) && !classSlot && !slot.type->IsArray()) return Fail("an array in " + where());
      if (!IsClassRecord(code) && !IsArrayRecord(code)) {
        return Fail("unexpected " + NrbfRecordName(code) + " where " + slot.Name() + " belongs");
      }
      break;
    }
  }
  size_t start = recordStart_;
  NrbfValue value;
  if (!ReadValueRecord(code, value)) return false;
  // Arrays are checked once their header says what they hold.
  if (!slot.type->Holds(value)) return FailAt(start, value.Describe() + " in " + where());
  // An object or slot array enters its parent while still unfilled. Parent and frame share the one
  // container, so members read later show up in both.
  slot.Assign(std::move(value));
  return true;
}

// Reads the rest of a record that defines an id, after its code. On success the value is
// registered, and a class or slot array with anything to fill has its frame on top of the stack.
bool StreamParser::ReadValueRecord(uint8_t code, NrbfValue& value) {
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::ClassWithId: return ReadClassWithId(value);
    case ENrbfRecord::SystemClassWithMembers:
    case ENrbfRecord::ClassWithMembers:
    case ENrbfRecord::SystemClassWithMembersAndTypes:
    case ENrbfRecord::ClassWithMembersAndTypes: return ReadClass(code, value);
    case ENrbfRecord::BinaryObjectString: {
      int32_t id = in_.ReadI32();
      std::string text = in_.ReadString();
      if (!Need("a BinaryObjectString")) return false;
      value = NrbfValue(std::move(text));
      return Register(id, value);
    }
    case ENrbfRecord::BinaryArray: return ReadBinaryArray(value);
    case ENrbfRecord::ArraySinglePrimitive: {
      int32_t id = in_.ReadI32();
      int32_t length = in_.ReadI32();
      uint8_t primitive = in_.ReadU8();
      if (!Need("an ArraySinglePrimitive")) return false;
      if (length < 0) return Fail("array length " + std::to_string(length) + " is negative");
      if (!IsNrbfValueCode(primitive)) return Fail("an array of unknown primitive code " + std::to_string(primitive));
      // This record describes one dimension that starts at index 0, so the single length and bound
      // are supplied here.
      return ReadPacked(id, static_cast<ENrbfPrimitive>(primitive), {length}, {0}, value);
    }
    case ENrbfRecord::ArraySingleObject: return ReadSlotArray(ENrbfBinaryType::Object, value);
    case ENrbfRecord::ArraySingleString: return ReadSlotArray(ENrbfBinaryType::String, value);
    default: return Fail("unexpected " + NrbfRecordName(code));
  }
}

// Four record kinds share this layout. They differ in two ways: typed ones list member types, and
// non-system ones end with a library id.
bool StreamParser::ReadClass(uint8_t code, NrbfValue& value) {
  auto record = static_cast<ENrbfRecord>(code);
  bool typed = record == ENrbfRecord::SystemClassWithMembersAndTypes || record == ENrbfRecord::ClassWithMembersAndTypes;
  bool system = record == ENrbfRecord::SystemClassWithMembers || record == ENrbfRecord::SystemClassWithMembersAndTypes;
  auto info = std::make_shared<NrbfClassInfo>();
  int32_t id = in_.ReadI32();
  info->className = in_.ReadString();
  int32_t count = in_.ReadI32();
  if (!Need("a class header")) return false;
  if (info->className.empty()) return Fail("a class record without a class name");
  // Every member name takes at least a byte, so the count is checked before anything is sized.
  if (count < 0 || static_cast<size_t>(count) > Left()) {
    return Fail(info->className + " claims " + std::to_string(count) + " members with " + std::to_string(Left()) +
                " bytes left");
  }
  // Also keeps seen valid: it holds views into these strings, and a growing vector would move them
  // and leave views of short names dangling. The reserve must cover the full count.
  info->memberNames.reserve(count);
  std::unordered_set<std::string_view> seen;
  for (int32_t i = 0; i < count; ++i) {
    info->memberNames.push_back(in_.ReadString());
    if (!Need("a class's member names")) return false;
    if (!seen.insert(info->memberNames.back()).second) {
      return Fail(info->className + " names member " + info->memberNames.back() + " twice");
    }
  }
  // Records without types keep the default NrbfMemberType for each member.
  info->memberTypes.resize(count);
  // Two passes, because the stream lists the type codes of all members first and the extra details
  // afterwards. For an Int32 and a String member that is two codes, then the single primitive code
  // 8.
  if (typed) {
    for (NrbfMemberType& type : info->memberTypes) {
      if (!ReadBinaryType(type.binaryType)) return false;
    }
    for (NrbfMemberType& type : info->memberTypes) {
      if (!ReadTypeInfo(type.binaryType, type)) return false;
    }
  }
  // Read after the member types because it follows them in the stream. System classes carry no id
  // and keep an empty library name.
  if (!system && !ReadLibraryId(info->libraryName)) return false;
  if (!system && info->libraryName.empty()) return Fail(info->className + " names a library without a name");
  auto object = std::make_shared<NrbfObject>(info);
  // A negative id marks an instance of a value type. The id is registered with its sign, so
  // references must use the same negative number.
  object->SetValueType(id < 0);
  value = NrbfValue(object);
  // Registered before its members are read, so objects_ owns it when the frame takes a raw
  // pointer, and an id used twice fails before anything is filled.
  if (!Register(id, value)) return false;
  // An object without members is already complete and needs no frame.
  if (count == 0) return true;
  return PushFrame(Frame{object.get(), nullptr, 0, static_cast<size_t>(count)});
}

bool StreamParser::ReadClassWithId(NrbfValue& value) {
  int32_t id = in_.ReadI32();
  int32_t metadataId = in_.ReadI32();
  if (!Need("a ClassWithId")) return false;
  // Every object read so far came with a class description, its own or one it reused.
  const NrbfValue* described = objects_.Find(metadataId);
  // Gives null when the id is unknown and also when it belongs to a string or an array, neither of
  // which has a class description.
  const NrbfObjectPtr* owner = described ? std::get_if<NrbfObjectPtr>(&described->Raw()) : nullptr;
  if (!owner) {
    return Fail("ClassWithId reuses the description of object " + std::to_string(metadataId) +
                ", which no class record gave");
  }
  // Borrowed from an entry of objects_, so it is used up before Register inserts into that table.
  // The new object shares the description and does not copy it.
  const std::shared_ptr<const NrbfClassInfo>& info = (*owner)->Info();
  size_t count = info->memberNames.size();
  // Each member takes at least one byte, since runs of nulls are refused inside classes. A larger
  // count than bytes left can therefore never be filled.
  if (count > Left()) {
    return Fail(info->className + " has " + std::to_string(count) + " members but " + std::to_string(Left()) +
                " bytes are left");
  }
  auto object = std::make_shared<NrbfObject>(info);
  object->SetValueType(id < 0);
  value = NrbfValue(object);
  if (!Register(id, value)) return false;
  if (count == 0) return true;
  return PushFrame(Frame{object.get(), nullptr, 0, count});
}

bool StreamParser::ReadSlotArray(ENrbfBinaryType elementType, NrbfValue& value) {
  int32_t id = in_.ReadI32();
  int32_t length = in_.ReadI32();
  if (!Need("an array header")) return false;
  if (length < 0) return Fail("array length " + std::to_string(length) + " is negative");
  // The bytes left cannot bound this length: one short record can stand for millions of nulls. A
  // budget over the whole stream does it instead.
  if (!TakeSlots(static_cast<size_t>(length))) return false;
  NrbfMemberType type;
  type.binaryType = elementType;
  auto array = NrbfArray::MakeUnfilled(type, {length}, {0}, Left());
  value = NrbfValue(array);
  if (!Register(id, value)) return false;
  if (length == 0) return true;
  return PushFrame(Frame{nullptr, array.get(), 0, static_cast<size_t>(length)});
}

// Reads the general array form: shape, rank, one length per dimension, optional lower bounds, then
// the element type. The order of the reads is the order in the stream.
bool StreamParser::ReadBinaryArray(NrbfValue& value) {
  int32_t id = in_.ReadI32();
  uint8_t shapeCode = in_.ReadU8();
  int32_t rank = in_.ReadI32();
  if (!Need("a BinaryArray header")) return false;
  if (shapeCode > static_cast<uint8_t>(ENrbfArrayShape::RectangularOffset)) {
    return Fail("unknown array shape " + std::to_string(shapeCode));
  }
  auto shape = static_cast<ENrbfArrayShape>(shapeCode);
  bool rectangular = shape == ENrbfArrayShape::Rectangular || shape == ENrbfArrayShape::RectangularOffset;
  bool offset = shape == ENrbfArrayShape::SingleOffset || shape == ENrbfArrayShape::JaggedOffset ||
                shape == ENrbfArrayShape::RectangularOffset;
  // Checked before the rank sizes any vector. Single and jagged shapes have one dimension; a
  // jagged array's inner arrays are separate elements.
  if (rank < 1 || rank > kMaxRank || (!rectangular && rank != 1)) {
    return Fail("an array of rank " + std::to_string(rank) + " and shape " + std::to_string(shapeCode));
  }
  std::vector<int32_t> lengths(rank);
  int64_t count = 1;
  for (int32_t& length : lengths) {
    length = in_.ReadI32();
    if (!Need("array lengths")) return false;
    if (length < 0) return Fail("array length " + std::to_string(length) + " is negative");
    count *= length;
    // Tested after each dimension so the product cannot overflow: a count within int32 times an
    // int32 length fits in int64_t. A 65536 by 65536 array reaches 2^32 at the second length and
    // is refused.
    if (count > INT32_MAX) return Fail("the array's dimensions hold more than 2^31 elements");
  }
  std::vector<int32_t> bounds(rank, 0);
  if (offset) {
    for (size_t i = 0; i < bounds.size(); ++i) {
      bounds[i] = in_.ReadI32();
      if (!Need("array lower bounds")) return false;
      // The last index is bound + length - 1 and must fit an int32. Bound 2147483647 with length 1
      // passes; with length 2 it fails. The sum is taken in int64_t so that it cannot wrap.
      if (static_cast<int64_t>(bounds[i]) + lengths[i] > int64_t{INT32_MAX} + 1) {
        return Fail("array bounds pass the end of the int32 range");
      }
    }
  }
  NrbfMemberType element;
  if (!ReadBinaryType(element.binaryType) || !ReadTypeInfo(element.binaryType, element)) return false;
  // Primitive elements follow as plain bytes without record codes, so they are read at once and
  // need neither a frame nor the slot budget.
  if (element.binaryType == ENrbfBinaryType::Primitive) {
    return ReadPacked(id, element.primitive, std::move(lengths), std::move(bounds), value);
  }
  if (!TakeSlots(static_cast<size_t>(count))) return false;
  auto array = NrbfArray::MakeUnfilled(std::move(element), std::move(lengths), std::move(bounds), Left());
  value = NrbfValue(array);
  if (!Register(id, value)) return false;
  if (count == 0) return true;
  // Several dimensions are filled as one flat sequence: a 2 by 3 array is a frame of 6 slots.
  return PushFrame(Frame{nullptr, array.get(), 0, static_cast<size_t>(count)});
}

// Reads an array of primitives in one go into a vector of their C++ type. Callers have already
// refused negative lengths, unknown type codes and counts beyond int32.
bool StreamParser::ReadPacked(int32_t id, ENrbfPrimitive code, std::vector<int32_t> lengths,
                              std::vector<int32_t> bounds, NrbfValue& value) {
  uint64_t count = 1;
  for (int32_t length : lengths) count *= static_cast<uint64_t>(length);
  uint64_t least = count * NrbfMinPrimitiveSize(code);
  // Done before the reserve below, so a short stream cannot ask for a huge allocation. 1000 Int32
  // values need 4000 bytes, and with 3999 left the array is refused.
  if (least > Left()) {
    return Fail(std::to_string(count) + " " + NrbfPrimitiveName(code) + " values cannot fit in the " +
                std::to_string(Left()) + " bytes left");
  }
  NrbfArray::Elements elements;
  // Starts true so that an empty array, whose loop never runs, counts as read.
  bool read = true;
  VisitNrbfPrimitive(code, [&]<class T>(std::type_identity<T>) {
    std::vector<T> values;
    values.reserve(count);
    // Stops at the first bad item. That item is still pushed, but the vector is thrown away when
    // read is false.
    for (uint64_t i = 0; i < count && read; ++i) {
      T item{};
      read = NrbfPrimitiveCodec::Read(in_, item);
      values.push_back(item);
    }
    elements = std::move(values);
  });
  if (!read) return Fail("a bad or truncated " + NrbfPrimitiveName(code) + " in an array");
  auto array = std::make_shared<NrbfArray>(NrbfMemberType::Primitive(code), std::move(lengths), std::move(bounds),
                                           std::move(elements));
  value = NrbfValue(array);
  return Register(id, value);
}

bool StreamParser::ReadBinaryType(ENrbfBinaryType& binaryType) {
  uint8_t code = in_.ReadU8();
  if (!Need("member types")) return false;
  // PrimitiveArray is the highest code accepted, so a larger byte never becomes an enum value.
  if (code > static_cast<uint8_t>(ENrbfBinaryType::PrimitiveArray)) {
    return Fail("unknown member type code " + std::to_string(code));
  }
  binaryType = static_cast<ENrbfBinaryType>(code);
  return true;
}

// Reads the details that a type code calls for: a primitive code, a class name, or a class name
// and library id. The remaining kinds have none, and reading a byte for them would shift the rest
// of the stream.
bool StreamParser::ReadTypeInfo(ENrbfBinaryType binaryType, NrbfMemberType& type) {
  type.binaryType = binaryType;
  switch (binaryType) {
    case ENrbfBinaryType::Primitive:
    case ENrbfBinaryType::PrimitiveArray: {
      uint8_t code = in_.ReadU8();
      if (!Need("member types")) return false;
      if (!IsNrbfValueCode(code)) return Fail("unknown primitive type code " + std::to_string(code));
      type.primitive = static_cast<ENrbfPrimitive>(code);
      return true;
    }
    // A type without a name, or in a library without one, names nothing .NET could load.
    case ENrbfBinaryType::SystemClass:
      type.className = in_.ReadString();
      if (!Need("member types")) return false;
      if (type.className.empty()) return Fail("a member type names a class without a name");
      return true;
    case ENrbfBinaryType::Class:
      type.className = in_.ReadString();
      if (!Need("member types")) return false;
      if (type.className.empty()) return Fail("a member type names a class without a name");
      if (!ReadLibraryId(type.libraryName)) return false;
      if (type.libraryName.empty()) return Fail("member type " + type.className + " names a library without a name");
      return true;
    default: return true;
  }
}

bool StreamParser::ReadLibrary() {
  int32_t id = in_.ReadI32();
  std::string name = in_.ReadString();
  if (!Need("a BinaryLibrary")) return false;
  // emplace keeps the first entry and reports the clash, so a library id cannot change its meaning
  // for classes read later.
  if (!libraries_.emplace(id, std::move(name)).second) {
    return Fail("library id " + std::to_string(id) + " is defined twice");
  }
  return true;
}

// Copies the name out, so class descriptions do not depend on libraries_. Unlike a
// MemberReference, a library id cannot point forward.
bool StreamParser::ReadLibraryId(std::string& name) {
  int32_t id = in_.ReadI32();
  if (!Need("a library id")) return false;
  auto library = libraries_.find(id);
  if (library == libraries_.end()) return Fail("library id " + std::to_string(id) + " is not defined before use");
  name = library->second;
  return true;
}

bool StreamParser::ReadPrimitive(ENrbfPrimitive code, NrbfValue& value) {
  // Starts false, so a code for which VisitNrbfPrimitive makes no call is reported as a failure.
  bool read = false;
  VisitNrbfPrimitive(code, [&]<class T>(std::type_identity<T>) {
    T item{};
    read = NrbfPrimitiveCodec::Read(in_, item);
    value = NrbfValue(item);
  });
  if (read) return true;
  return Fail("a bad or truncated " + NrbfPrimitiveName(code) + " value");
}

// A member of a primitive type, built in its slot: most of a save file is these.
bool StreamParser::ReadPrimitiveInto(const Slot& slot) {
  bool read = false;
  ENrbfPrimitive code = slot.type->primitive;
  VisitNrbfPrimitive(code, [&]<class T>(std::type_identity<T>) {
    T item{};
    read = NrbfPrimitiveCodec::Read(in_, item);
    // Assigned only after a good read, so a failed one leaves the slot as it was.
    if (read) slot.Assign(NrbfValue(std::move(item)));
  });
  if (read) return true;
  return Fail("a bad or truncated " + NrbfPrimitiveName(code) + " value");
}

// The single way into objects_, which keeps containers_ in step with it. The destructor compares
// that count with the containers reached, so strings are left out.
bool StreamParser::Register(int32_t id, const NrbfValue& value) {
  if (id == 0) return Fail("object id 0");
  if (!objects_.Insert(id, value)) return Fail("object id " + std::to_string(id) + " is defined twice");
  if (value.IsObject() || value.IsArray()) containers_++;
  return true;
}

bool StreamParser::TakeSlots(size_t count) {
  // Subtracting avoids the overflow that adding could cause, and cannot wrap because slotsUsed_
  // never passes the limit. With a limit of 100 and 90 used, 10 more fit and 11 fail.
  if (count > limits_.maxArrayElements - slotsUsed_) {
    return Fail("the arrays would hold more than " + std::to_string(limits_.maxArrayElements) + " elements");
  }
  slotsUsed_ += count;
  return true;
}

bool StreamParser::PushFrame(const Frame& frame) {
  // A parent's frame stays below its child's even when the child was its last member, so the size
  // is the true nesting depth. With maxDepth 3 the fourth open container fails.
  if (static_cast<int>(frames_.size()) >= limits_.maxDepth) {
    return Fail("objects nest deeper than " + std::to_string(limits_.maxDepth) + " records");
  }
  frames_.push_back(frame);
  return true;
}

// Replaces each placeholder null with the value its id names. It runs after the last record, when
// forward references have their targets.
bool StreamParser::Resolve() {
  for (const Fixup& fixup : fixups_) {
    const NrbfValue* target = objects_.Find(fixup.id);
    if (!target) {
      return FailAt(fixup.offset, "MemberReference to object " + std::to_string(fixup.id) + ", which is never defined");
    }
    const NrbfValue& value = *target;
    const Slot& slot = fixup.slot;
    // The declared type could not be checked when the reference was read, so it happens here, and
    // an error points at the reference and not at its target.
    if (!slot.type->Holds(value)) {
      return FailAt(fixup.offset, "MemberReference to object " + std::to_string(fixup.id) + " (" + value.Describe() +
                                      ") in " + slot.Name() + ", declared " + slot.type->TypeName());
    }
    if (slot.object) {
      slot.object->SetValue(slot.index, value);
    } else {
      // The index exists because the frames have been filled to the end and each reference
      // appended its placeholder.
      slot.array->Set(slot.index, value);
    }
  }
  return true;
}

// Walks the graph from the root without recursion: rejects cycles, measures the longest chain
// of containers, and marks what the caller keeps.
bool StreamParser::CheckGraph(const NrbfValue& root) {
  struct Visit {
    const NrbfValue* value;
    size_t next;
    int below;  // longest chain under this container so far
  };
  std::vector<Visit> stack;
  // Called for the root and for each container found below it. False means a failure; a string or
  // primitive root pushes nothing, and the walk ends at once with success.
  auto enter = [&](const NrbfValue& value) {
    if (!value.IsObject() && !value.IsArray()) return true;
    auto [state, isNew] = reached_.Insert(value.Identity());
    if (!isNew) {
      // A container still marked open is on the current path, so meeting it again closes a cycle.
      if (*state == kOpen) return FailAt(size_, "the object graph has a cycle through " + value.Describe());
      // Already walked, so its known height is used instead of walking it again. If A holds B and
      // C, and B holds C too, then C is 1, B is 2, and A stays at 3 when it meets C the second
      // time.
      if (!stack.empty()) stack.back().below = std::max(stack.back().below, *state);
      return true;
    }
    // Limits the current path, and with it the size of the stack.
    if (static_cast<int>(stack.size()) >= limits_.maxDepth) {
      return FailAt(size_, "the object graph is nested deeper than " + std::to_string(limits_.maxDepth));
    }
    *state = kOpen;
    stack.push_back(Visit{&value, 0, 0});
    return true;
  };
  if (!enter(root)) return false;
  while (!stack.empty()) {
    // Taken afresh on each turn, because enter may grow the stack and move its entries. Nothing
    // reads visit after enter has been called.
    Visit& visit = stack.back();
    const NrbfValue* child = nullptr;
    // Borrowed, not copied: the walk passes every member of the graph.
    if (const auto* object = std::get_if<NrbfObjectPtr>(&visit.value->Raw())) {
      if (visit.next < (*object)->MemberCount()) child = &(*object)->Value(visit.next++);
    } else if (const auto* array = std::get_if<NrbfArrayPtr>(&visit.value->Raw())) {
      const std::vector<NrbfValue>& items = (*array)->Items();
      if (visit.next < items.size()) child = &items[visit.next++];
    }
    if (child) {
      // Most members are primitives and strings, which hold no edges to follow.
      if ((child->IsObject() || child->IsArray()) && !enter(*child)) return false;
      continue;
    }
    // All children are done. A container with no containers below it has height 1.
    int height = visit.below + 1;
    // The path check in enter misses chains that end in a finished container. With a limit of 3, a
    // path root, X, Y meeting a finished container of height 2 gives Y 3 and X 4, and fails here.
    if (height > limits_.maxDepth) {
      return FailAt(size_, "the object graph is nested deeper than " + std::to_string(limits_.maxDepth));
    }
    *reached_.Find(visit.value->Identity()) = height;
    // Comes after the height is stored, since visit refers to the entry being removed. The parent
    // then takes the height into its own longest chain.
    stack.pop_back();
    if (!stack.empty()) stack.back().below = std::max(stack.back().below, height);
  }
  // Set after the whole walk, so a partly filled reached_ never decides what is kept.
  accepted_ = true;
  return true;
}

}  // namespace

// Each call uses a fresh parser, so no state carries over between streams. The root is already
// held here when the parser's destructor runs, and the graph stays intact.
std::optional<NrbfValue> NrbfReader::Read(std::span<const uint8_t> bytes) {
  StreamParser parser(bytes, limits_);
  std::optional<NrbfValue> root;
  try {
    root = parser.Run();
  } catch (const NrbfError& error) {
    // The model's own checks back up the parser's; reaching one is a reader fault, not a crash.
    error_ = std::string("internal: ") + error.what();
    errorOffset_ = 0;
    return std::nullopt;
  }
  // Copied after success too, which clears the error of an earlier call.
  error_ = parser.Error();
  errorOffset_ = parser.ErrorOffset();
  return root;
}

}  // namespace engine

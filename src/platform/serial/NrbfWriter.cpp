// MS-NRBF writer: the root, then the objects it reaches breadth-first, as .NET orders them.
#include "platform/serial/NrbfWriter.h"

#include <deque>

#include "platform/serial/AddressTable.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfPrimitiveCodec.h"
#include "platform/serial/NrbfStreamWriter.h"

namespace engine {

namespace {

// Where a value sits, named only when an error needs it.
struct Place {
  // At most one of object and array is set, and index counts within it; with neither set, the
  // place is the root.
  const NrbfObject* object = nullptr;
  const NrbfArray* array = nullptr;
  size_t index = 0;

  std::string Name() const {
    if (object) return object->ClassName() + "." + object->MemberName(index);
    if (array) return "element " + std::to_string(index) + " of an array of " + array->ElementType().TypeName();
    return "the root";
  }
};

// Writes one graph with two work lists. Run takes objects and arrays from the queue pending_ in
// the order they were met, while frames_ is a stack that lets structs be written in the middle of
// the container that holds them. Ids are given when a container is queued, not when it is written,
// so references can point forward.
class StreamWriter {
 public:
  explicit StreamWriter(const NrbfWriter::Limits& limits) : limits_(limits) {}

  bool Run(const NrbfValue& root);
  std::vector<uint8_t> Take() { return stream_.Finish(); }
  const std::string& Error() const { return error_; }

 private:
  // A class or array whose members are being written; structs nest inside as further frames.
  struct Frame {
    // Raw pointers: the value Run holds keeps the outer container alive, and that container keeps
    // the structs nested in it.
    const NrbfObject* object = nullptr;
    const NrbfArray* array = nullptr;
    size_t next = 0;
  };

  bool Fail(std::string message) {
    // Keeps the first message, the one closest to the cause, and returns false so that callers can
    // return the call itself.
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  bool WriteContainer(const NrbfValue& value, int32_t id);
  bool StepObject(Frame& frame);
  bool StepArray(Frame& frame);
  bool Open(const NrbfValue& value, int32_t id);
  bool OpenObject(const NrbfObject& object, int32_t id);
  bool OpenArray(const NrbfArray& array, int32_t id);
  bool WriteSlot(const NrbfMemberType& type, const NrbfValue& value, const Place& place);
  bool WriteReference(const NrbfValue& value, const Place& place);
  void WriteStringValue(const NrbfValue& value);
  bool WritePrimitive(ENrbfPrimitive code, const NrbfValue& value, const Place& place);
  bool WritePacked(const NrbfArray& array);
  bool CheckMemberTypes(const NrbfClassInfo& info);
  static std::optional<std::string> TypeProblem(const NrbfMemberType& type);

  const NrbfWriter::Limits& limits_;
  NrbfStreamWriter stream_;
  // Bound to the buffer inside stream_, so it must be declared after stream_. Values written here
  // land right behind the record stream_ has just opened.
  ByteWriter& out_ = stream_.Out();
  std::string error_;
  // The id of every string, object and array written so far.
  AddressTable<int32_t> ids_;
  // Containers that have an id in ids_ but are not written yet.
  std::deque<NrbfValue> pending_;
  std::vector<Frame> frames_;
};

// A string root is complete at once and leaves the queue empty. Otherwise the root takes the first
// id before anything else can. With no strings or structs, a root A holding B and C, where B holds
// D, gives A 1, B 2 and C 3 while A is written, then D 4 while B is written, so the stream runs A,
// B, C, D.
bool StreamWriter::Run(const NrbfValue& root) {
  if (root.IsString()) {
    WriteStringValue(root);
  } else if (root.IsObject() || root.IsArray()) {
    *ids_.Insert(root.Identity()).first = stream_.NewId();
    pending_.push_back(root);
  } else {
    return Fail("the root must be an object, an array or a string, not " + root.Describe());
  }
  while (!pending_.empty()) {
    // Taken out of the queue first, because writing it appends to the queue; the local copy also
    // keeps it alive meanwhile.
    NrbfValue next = std::move(pending_.front());
    pending_.pop_front();
    if (!WriteContainer(next, *ids_.Find(next.Identity()))) return false;
  }
  return true;
}

bool StreamWriter::WriteContainer(const NrbfValue& value, int32_t id) {
  frames_.clear();
  if (!Open(value, id)) return false;
  while (!frames_.empty()) {
    // Fetched again on each pass, since a step may push or pop a frame and leave an older
    // reference dangling.
    Frame& frame = frames_.back();
    bool ok = frame.object ? StepObject(frame) : StepArray(frame);
    if (!ok) return false;
  }
  return true;
}

// Writes the next member of the top frame, or closes the frame. Writing may push a struct's
// frame, so the frame is finished with before the member is written.
bool StreamWriter::StepObject(Frame& frame) {
  const NrbfObject* object = frame.object;
  if (frame.next == object->MemberCount()) {
    // If this was a struct, the next pass resumes its holder at the member after it.
    frames_.pop_back();
    return true;
  }
  size_t index = frame.next++;
  return WriteSlot(object->MemberType(index), object->Value(index), Place{object, nullptr, index});
}

bool StreamWriter::StepArray(Frame& frame) {
  const NrbfArray* array = frame.array;
  const std::vector<NrbfValue>& items = array->Items();
  if (frame.next == items.size()) {
    frames_.pop_back();
    return true;
  }
  size_t index = frame.next;
  // Takes the whole run of nulls in one step. For items a, null, null, b the step at index 1 finds
  // end 3, writes Nulls(2) and resumes at 3.
  if (items[index].IsNull()) {
    size_t end = index;
    while (end < items.size() && items[end].IsNull()) ++end;
    frame.next = end;
    stream_.Nulls(end - index);
    return true;
  }
  frame.next++;
  return WriteSlot(array->ElementType(), items[index], Place{nullptr, array, index});
}

bool StreamWriter::Open(const NrbfValue& value, int32_t id) {
  // Callers pass only objects and arrays; std::get would throw for anything else.
  if (const auto* object = std::get_if<NrbfObjectPtr>(&value.Raw())) return OpenObject(**object, id);
  return OpenArray(*std::get<NrbfArrayPtr>(value.Raw()), id);
}

bool StreamWriter::CheckMemberTypes(const NrbfClassInfo& info) {
  for (size_t i = 0; i < info.memberTypes.size(); ++i) {
    if (std::optional<std::string> problem = TypeProblem(info.memberTypes[i])) {
      return Fail(info.className + "." + info.memberNames[i] + ": " + *problem);
    }
  }
  return true;
}

bool StreamWriter::OpenObject(const NrbfObject& object, int32_t id) {
  const NrbfClassInfo& info = *object.Info();
  if (info.className.empty()) return Fail("an object has no class name");
  // The values follow the record with no count of their own, so a number that differs from the
  // description would shift everything after them.
  if (object.MemberCount() != info.memberNames.size()) return Fail(info.className + ": its values were cleared");
  // A description met before was checked when it was first written.
  if (!stream_.IsDescribed(info) && !CheckMemberTypes(info)) return false;
  stream_.Object(info, id);
  // An object without members is complete with its record and needs no frame.
  if (object.MemberCount() > 0) frames_.push_back(Frame{&object, nullptr, 0});
  return true;
}

bool StreamWriter::OpenArray(const NrbfArray& array, int32_t id) {
  const NrbfMemberType& element = array.ElementType();
  if (std::optional<std::string> problem = TypeProblem(element)) return Fail("an array's elements: " + *problem);
  stream_.Array(id, element, array.Lengths(), array.LowerBounds());
  // Primitive elements refer to nothing, so they are written in one go without a frame.
  if (element.binaryType == ENrbfBinaryType::Primitive) return WritePacked(array);
  if (array.Size() > 0) frames_.push_back(Frame{nullptr, &array, 0});
  return true;
}

bool StreamWriter::WriteSlot(const NrbfMemberType& type, const NrbfValue& value, const Place& place) {
  // Comes before the null check: a primitive member has no way to be null, and WritePrimitive
  // refuses a null because its code is None.
  if (type.binaryType == ENrbfBinaryType::Primitive) return WritePrimitive(type.primitive, value, place);
  if (!type.Holds(value)) {
    return Fail(place.Name() + ": declared " + type.TypeName() + " but holds " + value.Describe());
  }
  if (value.IsNull()) {
    stream_.Null();
    return true;
  }
  if (value.IsString()) {
    WriteStringValue(value);
    return true;
  }
  if (value.IsPrimitive()) {
    // Only a member declared Object gets here with a primitive: it is boxed.
    stream_.Boxed(value.PrimitiveCode());
    return WritePrimitive(value.PrimitiveCode(), value, place);
  }
  return WriteReference(value, place);
}

// Structs are written in place; other objects and arrays get a reference here and are queued the
// first time they are met.
bool StreamWriter::WriteReference(const NrbfValue& value, const Place& place) {
  const auto* objectPtr = std::get_if<NrbfObjectPtr>(&value.Raw());
  const NrbfObject* object = objectPtr ? objectPtr->get() : nullptr;
  if (object && object->IsValueType()) {
    // The count includes the outer object or array as well as the structs open inside it.
    if (static_cast<int>(frames_.size()) >= limits_.maxInlineDepth) {
      return Fail(place.Name() + ": structs nest deeper than " + std::to_string(limits_.maxInlineDepth));
    }
    // Only open frames are searched, so a struct that reaches itself is refused instead of being
    // inlined until the depth limit, while one used in two separate places is simply written
    // twice.
    for (const Frame& frame : frames_) {
      if (frame.object == object) return Fail(place.Name() + ": a struct contains itself");
    }
    // The id comes from the shared counter with its sign flipped, so 5 becomes -5. It is not
    // entered in ids_, as nothing refers to a struct.
    return Open(value, -stream_.NewId());
  }
  auto [id, isNew] = ids_.Insert(value.Identity());
  if (isNew) {
    *id = stream_.NewId();
    pending_.push_back(value);
  }
  stream_.Reference(*id);
  return true;
}

// Sameness goes by address, not by text: two equal strings held by different pointers become two
// string objects.
void StreamWriter::WriteStringValue(const NrbfValue& value) {
  auto [id, isNew] = ids_.Insert(value.Identity());
  if (!isNew) {
    stream_.Reference(*id);
    return;
  }
  *id = stream_.String(*value.AsString());
}

bool StreamWriter::WritePrimitive(ENrbfPrimitive code, const NrbfValue& value, const Place& place) {
  // The codes must match exactly, with no widening: an Int32 in a member declared Int64 is
  // refused.
  if (value.PrimitiveCode() != code) {
    return Fail(place.Name() + ": declared " + NrbfPrimitiveName(code) + " but holds " + value.Describe());
  }
  bool ok = std::visit(
      [&]<class T>(const T& primitive) {
        // The visitor must compile for every alternative; the false branch serves those that are
        // not primitives.
        if constexpr (NrbfPrimitiveType<T>) {
          return NrbfPrimitiveCodec::Write(out_, primitive);
        } else {
          return false;
        }
      },
      value.Raw());
  return ok || Fail(place.Name() + ": " + NrbfPrimitiveName(code) + " value cannot be encoded");
}

bool StreamWriter::WritePacked(const NrbfArray& array) {
  // Remembers which element the codec refused, for the message below.
  size_t bad = 0;
  bool ok = std::visit(
      [&]<class V>(const V& values) {
        if constexpr (NrbfPrimitiveType<typename V::value_type>) {
          for (size_t i = 0; i < values.size(); ++i) {
            typename V::value_type value = values[i];
            if (!NrbfPrimitiveCodec::Write(out_, value)) {
              bad = i;
              return false;
            }
          }
          return true;
        } else {
          return false;
        }
      },
      array.RawElements());
  if (ok) return true;
  return Fail("element " + std::to_string(bad) + " of an array of " + array.ElementType().TypeName() +
              " cannot be encoded");
}

// Why a declared type cannot be written, or nothing when it can.
std::optional<std::string> StreamWriter::TypeProblem(const NrbfMemberType& type) {
  switch (type.binaryType) {
    case ENrbfBinaryType::Primitive:
    // A member that is an array of primitives carries its element code too, so it gets the same
    // check.
    case ENrbfBinaryType::PrimitiveArray:
      if (!IsNrbfValueCode(static_cast<uint8_t>(type.primitive))) {
        return NrbfPrimitiveName(type.primitive) + " is not a primitive type";
      }
      return std::nullopt;
    // Needs no library name, unlike Class below.
    case ENrbfBinaryType::SystemClass:
      if (type.className.empty()) return "a class type needs a name";
      return std::nullopt;
    case ENrbfBinaryType::Class:
      if (type.className.empty() || type.libraryName.empty()) return "a class type needs a name and a library";
      return std::nullopt;
    case ENrbfBinaryType::String:
    case ENrbfBinaryType::Object:
    case ENrbfBinaryType::ObjectArray:
    case ENrbfBinaryType::StringArray: return std::nullopt;
  }
  // Reached only when binaryType holds a number that matches no case above.
  return "unknown member type";
}

}  // namespace

std::optional<std::vector<uint8_t>> NrbfWriter::Write(const NrbfValue& root) {
  // A new writer for each call, so ids and class descriptions do not carry over from one stream to
  // the next. On failure the bytes written so far are dropped with it.
  StreamWriter writer(limits_);
  if (!writer.Run(root)) {
    error_ = writer.Error();
    return std::nullopt;
  }
  error_.clear();
  return writer.Take();
}

}  // namespace engine


// MS-NRBF writer: the root, then the objects it reaches breadth-first, as .NET orders them.
#include "platform/serial/NrbfWriter.h"

#include <deque>
#include <string_view>
#include <unordered_map>

#include "platform/serial/AddressTable.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfPrimitiveCodec.h"
#include "platform/serial/NrbfRecord.h"

namespace engine {

namespace {

// Where a value sits, named only when an error needs it.
struct Place {
  const NrbfObject* object = nullptr;
  const NrbfArray* array = nullptr;
  size_t index = 0;

  std::string Name() const {
    if (object) return object->ClassName() + "." + object->MemberName(index);
    if (array) return "element " + std::to_string(index) + " of an array of " + array->ElementType().TypeName();
    return "the root";
  }
};

class StreamWriter {
 public:
  explicit StreamWriter(const NrbfWriter::Limits& limits) : limits_(limits) {}

  bool Run(const NrbfValue& root);
  std::vector<uint8_t> Take() { return out_.Take(); }
  const std::string& Error() const { return error_; }

 private:
  // A class or array whose members are being written; structs nest inside as further frames.
  struct Frame {
    const NrbfObject* object = nullptr;
    const NrbfArray* array = nullptr;
    size_t next = 0;
  };

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  void Record(ENrbfRecord record) { out_.WriteU8(static_cast<uint8_t>(record)); }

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
  void WriteNullRun(size_t count);
  bool CheckMemberTypes(const NrbfClassInfo& info);
  static std::optional<std::string> TypeProblem(const NrbfMemberType& type);
  void WriteTypeCode(const NrbfMemberType& type) { out_.WriteU8(static_cast<uint8_t>(type.binaryType)); }
  void WriteTypeInfo(const NrbfMemberType& type);
  int32_t EnsureLibrary(const std::string& name);
  int32_t DescriptionId(const NrbfClassInfo& info, int32_t id, bool& isNew);

  const NrbfWriter::Limits& limits_;
  ByteWriter out_;
  std::string error_;
  int32_t nextId_ = 1;
  // The id of every string, object and array written so far.
  AddressTable<int32_t> ids_;
  std::unordered_map<std::string, int32_t> libraries_;
  // Class descriptions written so far, each with the id of the record that carried it: by class
  // name, and by the description object every instance built alike or read from one record shares.
  struct Description {
    const NrbfClassInfo* info;
    int32_t id;
  };
  std::unordered_map<std::string_view, std::vector<Description>> classesByName_;
  std::unordered_map<const NrbfClassInfo*, int32_t> classesByInfo_;
  std::deque<NrbfValue> pending_;
  std::vector<Frame> frames_;
};

bool StreamWriter::Run(const NrbfValue& root) {
  constexpr int32_t kRootId = 1;
  Record(ENrbfRecord::SerializedStreamHeader);
  out_.WriteI32(kRootId);
  out_.WriteI32(-1);  // no remoting headers
  out_.WriteI32(1);   // format version 1.0
  out_.WriteI32(0);
  if (root.IsString()) {
    WriteStringValue(root);
  } else if (root.IsObject() || root.IsArray()) {
    *ids_.Insert(root.Identity()).first = nextId_++;
    pending_.push_back(root);
  } else {
    return Fail("the root must be an object, an array or a string, not " + root.Describe());
  }
  while (!pending_.empty()) {
    NrbfValue next = std::move(pending_.front());
    pending_.pop_front();
    if (!WriteContainer(next, *ids_.Find(next.Identity()))) return false;
  }
  Record(ENrbfRecord::MessageEnd);
  return true;
}

bool StreamWriter::WriteContainer(const NrbfValue& value, int32_t id) {
  frames_.clear();
  if (!Open(value, id)) return false;
  while (!frames_.empty()) {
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
  if (items[index].IsNull()) {
    size_t end = index;
    while (end < items.size() && items[end].IsNull()) ++end;
    frame.next = end;
    WriteNullRun(end - index);
    return true;
  }
  frame.next++;
  return WriteSlot(array->ElementType(), items[index], Place{nullptr, array, index});
}

bool StreamWriter::Open(const NrbfValue& value, int32_t id) {
  if (const auto* object = std::get_if<NrbfObjectPtr>(&value.Raw())) return OpenObject(**object, id);
  return OpenArray(*std::get<NrbfArrayPtr>(value.Raw()), id);
}

// The id of the record that first carried a description like this one, or `id` when this object
// is the first (isNew). Instances sharing a description object are matched by its address alone.
int32_t StreamWriter::DescriptionId(const NrbfClassInfo& info, int32_t id, bool& isNew) {
  isNew = false;
  auto known = classesByInfo_.find(&info);
  if (known != classesByInfo_.end()) return known->second;
  std::vector<Description>& alike = classesByName_[info.className];
  for (const Description& described : alike) {
    const NrbfClassInfo& other = *described.info;
    if (other.libraryName == info.libraryName && other.memberNames == info.memberNames &&
        other.memberTypes == info.memberTypes) {
      classesByInfo_.emplace(&info, described.id);
      return described.id;
    }
  }
  isNew = true;
  alike.push_back(Description{&info, id});
  classesByInfo_.emplace(&info, id);
  return id;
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
  if (object.MemberCount() != info.memberNames.size()) return Fail(info.className + ": its values were cleared");
  // A description met before was checked, and its libraries declared, when it was first written.
  bool isNew = false;
  int32_t describedId = DescriptionId(info, id, isNew);
  if (!isNew) {
    Record(ENrbfRecord::ClassWithId);
    out_.WriteI32(id);
    out_.WriteI32(describedId);
  } else {
    if (!CheckMemberTypes(info)) return false;
    int32_t libraryId = object.IsSystemClass() ? 0 : EnsureLibrary(info.libraryName);
    for (const NrbfMemberType& type : info.memberTypes) {
      if (type.binaryType == ENrbfBinaryType::Class) EnsureLibrary(type.libraryName);
    }
    Record(object.IsSystemClass() ? ENrbfRecord::SystemClassWithMembersAndTypes : ENrbfRecord::ClassWithMembersAndTypes);
    out_.WriteI32(id);
    out_.WriteString(info.className);
    out_.WriteI32(static_cast<int32_t>(object.MemberCount()));
    for (const std::string& name : info.memberNames) out_.WriteString(name);
    for (const NrbfMemberType& type : info.memberTypes) WriteTypeCode(type);
    for (const NrbfMemberType& type : info.memberTypes) WriteTypeInfo(type);
    if (!object.IsSystemClass()) out_.WriteI32(libraryId);
  }
  if (object.MemberCount() > 0) frames_.push_back(Frame{&object, nullptr, 0});
  return true;
}

bool StreamWriter::OpenArray(const NrbfArray& array, int32_t id) {
  const NrbfMemberType& element = array.ElementType();
  if (std::optional<std::string> problem = TypeProblem(element)) return Fail("an array's elements: " + *problem);
  if (element.binaryType == ENrbfBinaryType::Class) EnsureLibrary(element.libraryName);
  bool zeroBased = true;
  for (int32_t bound : array.LowerBounds()) zeroBased = zeroBased && bound == 0;
  bool single = array.Rank() == 1 && zeroBased;
  auto length = static_cast<int32_t>(array.Size());
  if (single && element.binaryType == ENrbfBinaryType::Primitive) {
    Record(ENrbfRecord::ArraySinglePrimitive);
    out_.WriteI32(id);
    out_.WriteI32(length);
    out_.WriteU8(static_cast<uint8_t>(element.primitive));
    return WritePacked(array);
  }
  if (single && (element.binaryType == ENrbfBinaryType::Object || element.binaryType == ENrbfBinaryType::String)) {
    Record(element.binaryType == ENrbfBinaryType::Object ? ENrbfRecord::ArraySingleObject
                                                          : ENrbfRecord::ArraySingleString);
    out_.WriteI32(id);
    out_.WriteI32(length);
  } else {
    ENrbfArrayShape shape;
    if (array.Rank() > 1) {
      shape = zeroBased ? ENrbfArrayShape::Rectangular : ENrbfArrayShape::RectangularOffset;
    } else if (element.IsArray()) {
      shape = zeroBased ? ENrbfArrayShape::Jagged : ENrbfArrayShape::JaggedOffset;
    } else {
      shape = zeroBased ? ENrbfArrayShape::Single : ENrbfArrayShape::SingleOffset;
    }
    Record(ENrbfRecord::BinaryArray);
    out_.WriteI32(id);
    out_.WriteU8(static_cast<uint8_t>(shape));
    out_.WriteI32(array.Rank());
    for (int32_t dimension : array.Lengths()) out_.WriteI32(dimension);
    if (!zeroBased) {
      for (int32_t bound : array.LowerBounds()) out_.WriteI32(bound);
    }
    WriteTypeCode(element);
    WriteTypeInfo(element);
    if (element.binaryType == ENrbfBinaryType::Primitive) return WritePacked(array);
  }
  if (array.Size() > 0) frames_.push_back(Frame{nullptr, &array, 0});
  return true;
}

bool StreamWriter::WriteSlot(const NrbfMemberType& type, const NrbfValue& value, const Place& place) {
  if (type.binaryType == ENrbfBinaryType::Primitive) return WritePrimitive(type.primitive, value, place);
  if (!type.Holds(value)) {
    return Fail(place.Name() + ": declared " + type.TypeName() + " but holds " + value.Describe());
  }
  if (value.IsNull()) {
    Record(ENrbfRecord::ObjectNull);
    return true;
  }
  if (value.IsString()) {
    WriteStringValue(value);
    return true;
  }
  if (value.IsPrimitive()) {
    // Only a member declared Object gets here with a primitive: it is boxed.
    Record(ENrbfRecord::MemberPrimitiveTyped);
    out_.WriteU8(static_cast<uint8_t>(value.PrimitiveCode()));
    return WritePrimitive(value.PrimitiveCode(), value, place);
  }
  return WriteReference(value, place);
}

bool StreamWriter::WriteReference(const NrbfValue& value, const Place& place) {
  const auto* objectPtr = std::get_if<NrbfObjectPtr>(&value.Raw());
  const NrbfObject* object = objectPtr ? objectPtr->get() : nullptr;
  if (object && object->IsValueType()) {
    if (static_cast<int>(frames_.size()) >= limits_.maxInlineDepth) {
      return Fail(place.Name() + ": structs nest deeper than " + std::to_string(limits_.maxInlineDepth));
    }
    for (const Frame& frame : frames_) {
      if (frame.object == object) return Fail(place.Name() + ": a struct contains itself");
    }
    return Open(value, -(nextId_++));
  }
  auto [id, isNew] = ids_.Insert(value.Identity());
  if (isNew) {
    *id = nextId_++;
    pending_.push_back(value);
  }
  Record(ENrbfRecord::MemberReference);
  out_.WriteI32(*id);
  return true;
}

void StreamWriter::WriteStringValue(const NrbfValue& value) {
  auto [id, isNew] = ids_.Insert(value.Identity());
  if (!isNew) {
    Record(ENrbfRecord::MemberReference);
    out_.WriteI32(*id);
    return;
  }
  *id = nextId_++;
  Record(ENrbfRecord::BinaryObjectString);
  out_.WriteI32(*id);
  out_.WriteString(*value.AsString());
}

bool StreamWriter::WritePrimitive(ENrbfPrimitive code, const NrbfValue& value, const Place& place) {
  if (value.PrimitiveCode() != code) {
    return Fail(place.Name() + ": declared " + NrbfPrimitiveName(code) + " but holds " + value.Describe());
  }
  bool ok = std::visit(
      [&]<class T>(const T& primitive) {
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

void StreamWriter::WriteNullRun(size_t count) {
  while (count > 0) {
    size_t run = std::min<size_t>(count, INT32_MAX);
    if (run == 1) {
      Record(ENrbfRecord::ObjectNull);
    } else if (run <= 255) {
      Record(ENrbfRecord::ObjectNullMultiple256);
      out_.WriteU8(static_cast<uint8_t>(run));
    } else {
      Record(ENrbfRecord::ObjectNullMultiple);
      out_.WriteI32(static_cast<int32_t>(run));
    }
    count -= run;
  }
}

// Why a declared type cannot be written, or nothing when it can.
std::optional<std::string> StreamWriter::TypeProblem(const NrbfMemberType& type) {
  switch (type.binaryType) {
    case ENrbfBinaryType::Primitive:
    case ENrbfBinaryType::PrimitiveArray:
      if (!IsNrbfValueCode(static_cast<uint8_t>(type.primitive))) {
        return NrbfPrimitiveName(type.primitive) + " is not a primitive type";
      }
      return std::nullopt;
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
  return "unknown member type";
}

void StreamWriter::WriteTypeInfo(const NrbfMemberType& type) {
  switch (type.binaryType) {
    case ENrbfBinaryType::Primitive:
    case ENrbfBinaryType::PrimitiveArray: out_.WriteU8(static_cast<uint8_t>(type.primitive)); break;
    case ENrbfBinaryType::SystemClass: out_.WriteString(type.className); break;
    case ENrbfBinaryType::Class:
      out_.WriteString(type.className);
      out_.WriteI32(libraries_.at(type.libraryName));
      break;
    default: break;
  }
}

int32_t StreamWriter::EnsureLibrary(const std::string& name) {
  auto [slot, isNew] = libraries_.try_emplace(name, 0);
  if (isNew) {
    slot->second = nextId_++;
    Record(ENrbfRecord::BinaryLibrary);
    out_.WriteI32(slot->second);
    out_.WriteString(name);
  }
  return slot->second;
}

}  // namespace

std::optional<std::vector<uint8_t>> NrbfWriter::Write(const NrbfValue& root) {
  StreamWriter writer(limits_);
  if (!writer.Run(root)) {
    error_ = writer.Error();
    return std::nullopt;
  }
  error_.clear();
  return writer.Take();
}

}  // namespace engine


// MS-NRBF records: the header, libraries, class descriptions, arrays, strings, nulls and references.
#include "platform/serial/NrbfStreamWriter.h"

#include <algorithm>

#include "platform/serial/NrbfObject.h"

namespace engine {

// Writes records in stream order into out_, which Finish closes and hands over. Object writes a
// class's full description the first time and afterwards only the id of the record that carried
// it. Library does the same for library names, and runs before the class or array record that
// needs it, since a library is a record of its own. Object, Array and Boxed write only the start
// of a record, so the caller adds the members, elements or value. The header names the current
// nextId_ as the root, so the root must be written under that id.
NrbfStreamWriter::NrbfStreamWriter() {
  Record(ENrbfRecord::SerializedStreamHeader);
  out_.WriteI32(nextId_);  // the root
  out_.WriteI32(-1);       // no remoting headers
  out_.WriteI32(1);        // format version 1.0
  out_.WriteI32(0);
}

// The id of the record that first carried a description like this one, or 0 when none has (no
// record has id 0). Instances sharing a description object are matched by its address alone.
int32_t NrbfStreamWriter::DescriptionId(const NrbfClassInfo& info) {
  auto known = classesByInfo_.find(&info);
  if (known != classesByInfo_.end()) return known->second;
  auto named = classesByName_.find(info.className);
  if (named == classesByName_.end()) return 0;
  for (const Description& described : named->second) {
    const NrbfClassInfo& other = *described.info;
    if (other.libraryName == info.libraryName && other.memberNames == info.memberNames &&
        other.memberTypes == info.memberTypes) {
      // Remembers this second address too, so the next instance with it skips the comparison.
      classesByInfo_.emplace(&info, described.id);
      return described.id;
    }
  }
  return 0;
}

bool NrbfStreamWriter::IsDescribed(const NrbfClassInfo& info) { return DescriptionId(info) != 0; }

void NrbfStreamWriter::Object(const NrbfClassInfo& info, int32_t id) {
  // If id 5 carried the description, a second object with id 9 is written as ClassWithId, 9, 5.
  if (int32_t describedId = DescriptionId(info)) {
    Record(ENrbfRecord::ClassWithId);
    out_.WriteI32(id);
    out_.WriteI32(describedId);
    return;
  }
  // Both maps keep pointers to the caller's description, so it must stay alive and unchanged while
  // the writer is in use.
  classesByName_[info.className].push_back(Description{&info, id});
  classesByInfo_.emplace(&info, id);
  Describe(info, id);
}

void NrbfStreamWriter::Describe(const NrbfClassInfo& info, int32_t id) {
  bool system = info.libraryName.empty();
  int32_t libraryId = system ? 0 : Library(info.libraryName);
  // Registers member libraries before the class record starts; a library record written from
  // WriteTypeInfo would land in the middle of it.
  for (const NrbfMemberType& type : info.memberTypes) {
    if (type.binaryType == ENrbfBinaryType::Class) Library(type.libraryName);
  }
  Record(system ? ENrbfRecord::SystemClassWithMembersAndTypes : ENrbfRecord::ClassWithMembersAndTypes);
  out_.WriteI32(id);
  out_.WriteString(info.className);
  out_.WriteI32(static_cast<int32_t>(info.memberNames.size()));
  for (const std::string& name : info.memberNames) out_.WriteString(name);
  // Names, binary types and extra type data each go out as a whole column, the order in which
  // NrbfRecordStream::Describe reads them.
  for (const NrbfMemberType& type : info.memberTypes) out_.WriteU8(static_cast<uint8_t>(type.binaryType));
  for (const NrbfMemberType& type : info.memberTypes) WriteTypeInfo(type);
  if (!system) out_.WriteI32(libraryId);
}

void NrbfStreamWriter::Array(int32_t id, const NrbfMemberType& element, std::span<const int32_t> lengths,
                             std::span<const int32_t> lowerBounds) {
  if (element.binaryType == ENrbfBinaryType::Class) Library(element.libraryName);
  // Empty lowerBounds count as zero-based, because all_of holds for an empty range.
  bool zeroBased = std::all_of(lowerBounds.begin(), lowerBounds.end(), [](int32_t bound) { return bound == 0; });
  // The short array records have no place for a rank or lower bounds, so only one zero-based
  // dimension can use them.
  bool single = lengths.size() == 1 && zeroBased;
  if (single && element.binaryType == ENrbfBinaryType::Primitive) {
    Record(ENrbfRecord::ArraySinglePrimitive);
    out_.WriteI32(id);
    out_.WriteI32(lengths[0]);
    out_.WriteU8(static_cast<uint8_t>(element.primitive));
    return;
  }
  if (single && (element.binaryType == ENrbfBinaryType::Object || element.binaryType == ENrbfBinaryType::String)) {
    Record(element.binaryType == ENrbfBinaryType::Object ? ENrbfRecord::ArraySingleObject
                                                          : ENrbfRecord::ArraySingleString);
    out_.WriteI32(id);
    out_.WriteI32(lengths[0]);
    return;
  }
  // Lengths 2 and 3 without bounds give Rectangular; length 4 with lower bound 1 gives
  // SingleOffset, or JaggedOffset when the elements are arrays.
  ENrbfArrayShape shape;
  if (lengths.size() > 1) {
    shape = zeroBased ? ENrbfArrayShape::Rectangular : ENrbfArrayShape::RectangularOffset;
  } else if (element.IsArray()) {
    shape = zeroBased ? ENrbfArrayShape::Jagged : ENrbfArrayShape::JaggedOffset;
  } else {
    shape = zeroBased ? ENrbfArrayShape::Single : ENrbfArrayShape::SingleOffset;
  }
  Record(ENrbfRecord::BinaryArray);
  out_.WriteI32(id);
  out_.WriteU8(static_cast<uint8_t>(shape));
  out_.WriteI32(static_cast<int32_t>(lengths.size()));
  for (int32_t dimension : lengths) out_.WriteI32(dimension);
  if (!zeroBased) {
    for (int32_t bound : lowerBounds) out_.WriteI32(bound);
  }
  out_.WriteU8(static_cast<uint8_t>(element.binaryType));
  WriteTypeInfo(element);
}

int32_t NrbfStreamWriter::String(std::string_view utf8) {
  int32_t id = NewId();
  Record(ENrbfRecord::BinaryObjectString);
  out_.WriteI32(id);
  out_.WriteString(utf8);
  return id;
}

void NrbfStreamWriter::Reference(int32_t id) {
  Record(ENrbfRecord::MemberReference);
  out_.WriteI32(id);
}

// Picks the shortest record for each run: 1 null takes one byte, 200 take two, 300 take five; a
// count of zero writes nothing.
void NrbfStreamWriter::Nulls(size_t count) {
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

void NrbfStreamWriter::Boxed(ENrbfPrimitive code) {
  Record(ENrbfRecord::MemberPrimitiveTyped);
  out_.WriteU8(static_cast<uint8_t>(code));
}

std::vector<uint8_t> NrbfStreamWriter::Finish() {
  Record(ENrbfRecord::MessageEnd);
  return out_.Take();
}

void NrbfStreamWriter::WriteTypeInfo(const NrbfMemberType& type) {
  switch (type.binaryType) {
    case ENrbfBinaryType::Primitive:
    case ENrbfBinaryType::PrimitiveArray: out_.WriteU8(static_cast<uint8_t>(type.primitive)); break;
    case ENrbfBinaryType::SystemClass: out_.WriteString(type.className); break;
    case ENrbfBinaryType::Class:
      out_.WriteString(type.className);
      // The lookup throws when Library has not run for the name, so Describe and Array call it
      // first.
      out_.WriteI32(libraries_.at(type.libraryName));
      break;
    default: break;
  }
}

int32_t NrbfStreamWriter::Library(const std::string& name) {
  // The 0 only holds the place until NewId gives the id; a known name returns its old id with
  // nothing written.
  auto [slot, isNew] = libraries_.try_emplace(name, 0);
  if (isNew) {
    slot->second = NewId();
    Record(ENrbfRecord::BinaryLibrary);
    out_.WriteI32(slot->second);
    out_.WriteString(name);
  }
  return slot->second;
}

}  // namespace engine

// Hand-assembled MS-NRBF streams for the reader tests: records .NET may write that our writer does
// not, and broken ones.
#pragma once
#include <string>
#include <vector>

#include "platform/serial/ByteWriter.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfRecord.h"

namespace engine {

class NrbfStreamBuilder {
 public:
  NrbfStreamBuilder& Header(int32_t rootId = 1, int32_t major = 1, int32_t minor = 0) {
    Record(ENrbfRecord::SerializedStreamHeader);
    return I32(rootId).I32(-1).I32(major).I32(minor);
  }
  NrbfStreamBuilder& Record(ENrbfRecord record) { return U8(static_cast<uint8_t>(record)); }
  NrbfStreamBuilder& U8(uint8_t value) {
    out_.WriteU8(value);
    return *this;
  }
  NrbfStreamBuilder& I32(int32_t value) {
    out_.WriteI32(value);
    return *this;
  }
  NrbfStreamBuilder& F32(float value) {
    out_.WriteF32(value);
    return *this;
  }
  NrbfStreamBuilder& Str(const std::string& text) {
    out_.WriteString(text);
    return *this;
  }
  NrbfStreamBuilder& Library(int32_t id, const std::string& name = "Lib") {
    return Record(ENrbfRecord::BinaryLibrary).I32(id).Str(name);
  }
  /// A ClassWithMembersAndTypes whose members are all Int32 (their values follow).
  NrbfStreamBuilder& IntClass(int32_t id, const std::string& name, const std::vector<std::string>& members,
                              int32_t libraryId) {
    Record(ENrbfRecord::ClassWithMembersAndTypes).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
    for (const std::string& member : members) Str(member);
    for (size_t i = 0; i < members.size(); ++i) U8(static_cast<uint8_t>(ENrbfBinaryType::Primitive));
    for (size_t i = 0; i < members.size(); ++i) U8(static_cast<uint8_t>(ENrbfPrimitive::Int32));
    return I32(libraryId);
  }
  /// A ClassWithMembersAndTypes with one member of type Object (its value record follows).
  NrbfStreamBuilder& BoxClass(int32_t id, const std::string& name, int32_t libraryId) {
    Record(ENrbfRecord::ClassWithMembersAndTypes).I32(id).Str(name).I32(1).Str("value");
    return U8(static_cast<uint8_t>(ENrbfBinaryType::Object)).I32(libraryId);
  }
  NrbfStreamBuilder& Reference(int32_t id) { return Record(ENrbfRecord::MemberReference).I32(id); }
  NrbfStreamBuilder& End() { return Record(ENrbfRecord::MessageEnd); }
  const std::vector<uint8_t>& Bytes() const { return out_.Bytes(); }

 private:
  ByteWriter out_;
};

}  // namespace engine

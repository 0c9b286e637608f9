// Names of the MS-NRBF record kinds, for error messages.
#include "platform/serial/NrbfRecord.h"

namespace engine {

// Maps a raw record byte to its enumerator's name through a switch over the ENrbfRecord values,
// with no default case, so a compiler that warns about unhandled enumerators can point out one
// added without a name. Any byte may be passed: the enum has a fixed underlying type, so the cast
// is valid for unknown values too.
std::string NrbfRecordName(uint8_t code) {
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::SerializedStreamHeader: return "SerializedStreamHeader";
    case ENrbfRecord::ClassWithId: return "ClassWithId";
    case ENrbfRecord::SystemClassWithMembers: return "SystemClassWithMembers";
    case ENrbfRecord::ClassWithMembers: return "ClassWithMembers";
    case ENrbfRecord::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case ENrbfRecord::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case ENrbfRecord::BinaryObjectString: return "BinaryObjectString";
    case ENrbfRecord::BinaryArray: return "BinaryArray";
    case ENrbfRecord::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case ENrbfRecord::MemberReference: return "MemberReference";
    case ENrbfRecord::ObjectNull: return "ObjectNull";
    case ENrbfRecord::MessageEnd: return "MessageEnd";
    case ENrbfRecord::BinaryLibrary: return "BinaryLibrary";
    case ENrbfRecord::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case ENrbfRecord::ObjectNullMultiple: return "ObjectNullMultiple";
    case ENrbfRecord::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case ENrbfRecord::ArraySingleObject: return "ArraySingleObject";
    case ENrbfRecord::ArraySingleString: return "ArraySingleString";
    case ENrbfRecord::MethodCall: return "MethodCall";
    case ENrbfRecord::MethodReturn: return "MethodReturn";
  }
  // Reached for codes that no enumerator has, such as 18 to 20 or 23 and up; 18 gives "record type
  // 18".
  return "record type " + std::to_string(static_cast<int>(code));
}

}  // namespace engine

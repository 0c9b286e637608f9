// Record kinds and array shapes of the MS-NRBF stream, shared by its reader and writer.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

enum class ENrbfRecord : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

/// How a BinaryArray record lays out its dimensions; the Offset kinds carry lower bounds.
enum class ENrbfArrayShape : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

/// "ClassWithId", "BinaryArray", ...; "record type N" for unknown codes.
std::string NrbfRecordName(uint8_t code);

}  // namespace engine

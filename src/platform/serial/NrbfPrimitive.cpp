// Names and sizes of the format's primitive types.
#include "platform/serial/NrbfPrimitive.h"

namespace engine {

// Maps primitive type codes to short names, .NET type names and smallest encoded sizes, and tells
// which raw bytes are accepted as the code of a value: 1 to 16 without 4, so 0, 4 and 17 are
// refused. The functions keep no state, and the name and size lookups answer for any code instead
// of failing.
bool IsNrbfValueCode(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

std::string NrbfPrimitiveName(ENrbfPrimitive code) {
  switch (code) {
    case ENrbfPrimitive::Boolean: return "Boolean";
    case ENrbfPrimitive::Byte: return "Byte";
    case ENrbfPrimitive::Char: return "Char";
    case ENrbfPrimitive::Decimal: return "Decimal";
    case ENrbfPrimitive::Double: return "Double";
    case ENrbfPrimitive::Int16: return "Int16";
    case ENrbfPrimitive::Int32: return "Int32";
    case ENrbfPrimitive::Int64: return "Int64";
    case ENrbfPrimitive::SByte: return "SByte";
    case ENrbfPrimitive::Single: return "Single";
    case ENrbfPrimitive::TimeSpan: return "TimeSpan";
    case ENrbfPrimitive::DateTime: return "DateTime";
    case ENrbfPrimitive::UInt16: return "UInt16";
    case ENrbfPrimitive::UInt32: return "UInt32";
    case ENrbfPrimitive::UInt64: return "UInt64";
    case ENrbfPrimitive::Null: return "Null";
    case ENrbfPrimitive::String: return "String";
    // Keeps error messages readable for a code without a name; None ends up here too.
    default: return "code " + std::to_string(static_cast<int>(code));
  }
}

std::string NrbfSystemTypeName(ENrbfPrimitive code) { return "System." + NrbfPrimitiveName(code); }

size_t NrbfMinPrimitiveSize(ENrbfPrimitive code) {
  switch (code) {
    case ENrbfPrimitive::Int16:
    case ENrbfPrimitive::UInt16: return 2;
    case ENrbfPrimitive::Int32:
    case ENrbfPrimitive::UInt32:
    case ENrbfPrimitive::Single: return 4;
    case ENrbfPrimitive::Int64:
    case ENrbfPrimitive::UInt64:
    case ENrbfPrimitive::Double:
    case ENrbfPrimitive::TimeSpan:
    case ENrbfPrimitive::DateTime: return 8;
    // One byte is exact for Boolean, Byte and SByte, and a lower bound for Char, written as UTF-8,
    // and Decimal, written as length-prefixed text. Codes without a case also get 1, so the result
    // is never 0.
    default: return 1;
  }
}

}  // namespace engine

// Primitive values of the .NET binary serialisation format (MS-NRBF): type codes and C++ types.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

/// The format's primitive type codes (4 is unused by the format).
enum class ENrbfPrimitive : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// System.Decimal travels as its invariant-culture text ("-12.50"); we keep the text.
struct NrbfDecimal {
  std::string text;
  bool operator==(const NrbfDecimal&) const = default;
};

/// System.DateTime as .NET stores it: ticks of 100 ns since 0001-01-01 in the low 62 bits, the
/// kind (0 unspecified, 1 UTC, 2 local) in the top two.
struct NrbfDateTime {
  int64_t raw = 0;
  static NrbfDateTime FromTicks(int64_t ticks, int kind = 0) {
    return {static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) | (static_cast<uint64_t>(kind & 3) << 62))};
  }
  int64_t Ticks() const { return static_cast<int64_t>(static_cast<uint64_t>(raw) & kTicksMask); }
  int Kind() const { return static_cast<int>(static_cast<uint64_t>(raw) >> 62); }
  bool operator==(const NrbfDateTime&) const = default;
  static constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
};

/// System.TimeSpan: signed ticks of 100 ns.
struct NrbfTimeSpan {
  int64_t ticks = 0;
  bool operator==(const NrbfTimeSpan&) const = default;
};

/// The C++ type that holds each primitive: char16_t is a .NET char (one UTF-16 unit).
template <class T>
struct NrbfPrimitiveOf;
template <> struct NrbfPrimitiveOf<bool> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Boolean; };
template <> struct NrbfPrimitiveOf<uint8_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Byte; };
template <> struct NrbfPrimitiveOf<char16_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Char; };
template <> struct NrbfPrimitiveOf<NrbfDecimal> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Decimal; };
template <> struct NrbfPrimitiveOf<double> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Double; };
template <> struct NrbfPrimitiveOf<int16_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Int16; };
template <> struct NrbfPrimitiveOf<int32_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Int32; };
template <> struct NrbfPrimitiveOf<int64_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Int64; };
template <> struct NrbfPrimitiveOf<int8_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::SByte; };
template <> struct NrbfPrimitiveOf<float> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::Single; };
template <> struct NrbfPrimitiveOf<NrbfTimeSpan> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::TimeSpan; };
template <> struct NrbfPrimitiveOf<NrbfDateTime> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::DateTime; };
template <> struct NrbfPrimitiveOf<uint16_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::UInt16; };
template <> struct NrbfPrimitiveOf<uint32_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::UInt32; };
template <> struct NrbfPrimitiveOf<uint64_t> { static constexpr ENrbfPrimitive code = ENrbfPrimitive::UInt64; };

template <class T>
concept NrbfPrimitiveType = requires { NrbfPrimitiveOf<T>::code; };

/// True for the codes that name a value (not None, the unused 4, Null or String).
bool IsNrbfValueCode(uint8_t code);
/// "Int32", "Boolean", ...; "code N" for anything else.
std::string NrbfPrimitiveName(ENrbfPrimitive code);
/// The .NET type name: "System.Int32".
std::string NrbfSystemTypeName(ENrbfPrimitive code);
/// Fewest bytes one value takes in a stream (chars and decimals vary in length).
size_t NrbfMinPrimitiveSize(ENrbfPrimitive code);

/// Calls visit(std::type_identity<T>{}) with the C++ type of a value code; false for other codes.
template <class Visitor>
bool VisitNrbfPrimitive(ENrbfPrimitive code, Visitor&& visit) {
  switch (code) {
    case ENrbfPrimitive::Boolean: visit(std::type_identity<bool>{}); return true;
    case ENrbfPrimitive::Byte: visit(std::type_identity<uint8_t>{}); return true;
    case ENrbfPrimitive::Char: visit(std::type_identity<char16_t>{}); return true;
    case ENrbfPrimitive::Decimal: visit(std::type_identity<NrbfDecimal>{}); return true;
    case ENrbfPrimitive::Double: visit(std::type_identity<double>{}); return true;
    case ENrbfPrimitive::Int16: visit(std::type_identity<int16_t>{}); return true;
    case ENrbfPrimitive::Int32: visit(std::type_identity<int32_t>{}); return true;
    case ENrbfPrimitive::Int64: visit(std::type_identity<int64_t>{}); return true;
    case ENrbfPrimitive::SByte: visit(std::type_identity<int8_t>{}); return true;
    case ENrbfPrimitive::Single: visit(std::type_identity<float>{}); return true;
    case ENrbfPrimitive::TimeSpan: visit(std::type_identity<NrbfTimeSpan>{}); return true;
    case ENrbfPrimitive::DateTime: visit(std::type_identity<NrbfDateTime>{}); return true;
    case ENrbfPrimitive::UInt16: visit(std::type_identity<uint16_t>{}); return true;
    case ENrbfPrimitive::UInt32: visit(std::type_identity<uint32_t>{}); return true;
    case ENrbfPrimitive::UInt64: visit(std::type_identity<uint64_t>{}); return true;
    default: return false;
  }
}

}  // namespace engine

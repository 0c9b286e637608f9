// The declared type of a class member or array element in an MS-NRBF stream.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serial/NrbfPrimitive.h"

namespace engine {

class NrbfValue;

enum class ENrbfBinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// The library every System type lives in, as .NET names it inside generic type names.
inline constexpr const char* kNrbfCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

/// How .NET declares a member: a primitive (with its code), a string, any object, a class of the
/// core library (SystemClass, by name), a class of another library (Class, by name and library),
/// or a one-dimensional array of primitives, strings or objects. Arrays of classes are declared
/// as classes named "Element[]".
struct NrbfMemberType {
  ENrbfBinaryType binaryType = ENrbfBinaryType::Object;
  ENrbfPrimitive primitive = ENrbfPrimitive::None;  // Primitive and PrimitiveArray
  std::string className;                            // SystemClass and Class
  std::string libraryName;                          // Class

  static NrbfMemberType Primitive(ENrbfPrimitive code) { return {ENrbfBinaryType::Primitive, code, {}, {}}; }
  template <NrbfPrimitiveType T>
  static NrbfMemberType PrimitiveOf() { return Primitive(NrbfPrimitiveOf<T>::code); }
  static NrbfMemberType String() { return {ENrbfBinaryType::String, ENrbfPrimitive::None, {}, {}}; }
  static NrbfMemberType Object() { return {ENrbfBinaryType::Object, ENrbfPrimitive::None, {}, {}}; }
  static NrbfMemberType SystemClass(std::string name) {
    return {ENrbfBinaryType::SystemClass, ENrbfPrimitive::None, std::move(name), {}};
  }
  static NrbfMemberType Class(std::string name, std::string library) {
    return {ENrbfBinaryType::Class, ENrbfPrimitive::None, std::move(name), std::move(library)};
  }
  static NrbfMemberType PrimitiveArray(ENrbfPrimitive code) {
    return {ENrbfBinaryType::PrimitiveArray, code, {}, {}};
  }
  static NrbfMemberType StringArray() { return {ENrbfBinaryType::StringArray, ENrbfPrimitive::None, {}, {}}; }
  static NrbfMemberType ObjectArray() { return {ENrbfBinaryType::ObjectArray, ENrbfPrimitive::None, {}, {}}; }

  /// The type that declares a value: its primitive, String, its class, or its array type; nothing
  /// for null (a null member needs its type given).
  static std::optional<NrbfMemberType> For(const NrbfValue& value);

  /// The .NET type name: "System.Int32", "System.String", "PlayerState", "System.Int32[]".
  std::string TypeName() const;
  /// The name with its library, as generic arguments spell it: "PlayerState, Assembly-CSharp, ...".
  std::string QualifiedTypeName() const;
  /// The member type of an array of this type with `rank` dimensions.
  NrbfMemberType ArrayOf(int rank = 1) const;
  /// Whether a member of this type can hold the value, as .NET could assign it: a primitive of
  /// its own type; null or a string for String; anything for Object; null, an object or an array
  /// for a class; null or a zero-based one-dimensional array of the exact element type for the
  /// array types.
  bool Holds(const NrbfValue& value) const;
  /// True when values of this type are arrays.
  bool IsArray() const;
  bool operator==(const NrbfMemberType&) const = default;
};

}  // namespace engine

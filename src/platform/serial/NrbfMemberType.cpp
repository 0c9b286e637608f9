// Member types: naming and inference from values.
#include "platform/serial/NrbfMemberType.h"

#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfValue.h"

namespace engine {

namespace {
// "[]", "[,]", ...: built by appending, which also keeps GCC 12's -Wrestrict false alarm away.
std::string RankSuffix(int rank) {
  std::string suffix = "[";
  // Rank 3 gives "[,,]". The guard keeps a rank of 0 from becoming -1 and then a huge unsigned
  // count.
  suffix.append(static_cast<size_t>(rank > 1 ? rank - 1 : 0), ',');
  suffix += ']';
  return suffix;
}
}  // namespace

// Tests one kind of value after another; a value that is none of them, such as null, falls through
// to nullopt.
std::optional<NrbfMemberType> NrbfMemberType::For(const NrbfValue& value) {
  if (value.IsPrimitive()) return Primitive(value.PrimitiveCode());
  if (value.IsString()) return String();
  if (NrbfObjectPtr object = value.AsObject()) {
    if (object->IsSystemClass()) return SystemClass(object->ClassName());
    return Class(object->ClassName(), object->LibraryName());
  }
  if (NrbfArrayPtr array = value.AsArray()) {
    bool zeroBased = true;
    for (int32_t bound : array->LowerBounds()) zeroBased = zeroBased && bound == 0;
    if (!zeroBased) {
      // .NET names a one-dimensional array with other bounds "T[*]".
      NrbfMemberType element = array->ElementType();
      // Above one dimension the suffix is the same as for a zero-based array. The result is a
      // class by name even for primitives: Int32 elements starting at index 1 give the core class
      // "System.Int32[*]", not PrimitiveArray, which Holds keeps for zero-based arrays.
      std::string suffix = array->Rank() == 1 ? std::string("[*]") : RankSuffix(array->Rank());
      if (element.binaryType == ENrbfBinaryType::Class) return Class(element.className + suffix, element.libraryName);
      return SystemClass(element.TypeName() + suffix);
    }
    return array->ElementType().ArrayOf(array->Rank());
  }
  return std::nullopt;
}

std::string NrbfMemberType::TypeName() const {
  switch (binaryType) {
    case ENrbfBinaryType::Primitive: return NrbfSystemTypeName(primitive);
    case ENrbfBinaryType::String: return "System.String";
    case ENrbfBinaryType::Object: return "System.Object";
    case ENrbfBinaryType::SystemClass:
    case ENrbfBinaryType::Class: return className;
    case ENrbfBinaryType::ObjectArray: return "System.Object[]";
    case ENrbfBinaryType::StringArray: return "System.String[]";
    case ENrbfBinaryType::PrimitiveArray: return NrbfSystemTypeName(primitive) + "[]";
  }
  // Reached only when binaryType holds a number outside the enum.
  return "?";
}

std::string NrbfMemberType::QualifiedTypeName() const {
  if (binaryType == ENrbfBinaryType::Class) return className + ", " + libraryName;
  // Only Class carries a library of its own; the other kinds, arrays of primitives included, are
  // placed in the core library.
  return TypeName() + ", " + kNrbfCoreLibrary;
}

NrbfMemberType NrbfMemberType::ArrayOf(int rank) const {
  // Only these three element kinds have an array kind of their own, and only in one dimension. The
  // rest become classes by name: Int32 with rank 2 is the core class "System.Int32[,]", and
  // PrimitiveArray of Int32 with rank 1 is "System.Int32[][]".
  if (rank == 1) {
    switch (binaryType) {
      case ENrbfBinaryType::Primitive: return PrimitiveArray(primitive);
      case ENrbfBinaryType::String: return StringArray();
      case ENrbfBinaryType::Object: return ObjectArray();
      default: break;
    }
  }
  std::string suffix = RankSuffix(rank);
  if (binaryType == ENrbfBinaryType::Class) return Class(className + suffix, libraryName);
  return SystemClass(TypeName() + suffix);
}

bool NrbfMemberType::Holds(const NrbfValue& value) const {
  switch (binaryType) {
    case ENrbfBinaryType::Primitive: return value.PrimitiveCode() == primitive;
    case ENrbfBinaryType::String: return value.IsNull() || value.IsString();
    case ENrbfBinaryType::Object: return true;
    case ENrbfBinaryType::SystemClass:
    case ENrbfBinaryType::Class: return value.IsNull() || value.IsObject() || value.IsArray();
    default: {
      if (value.IsNull()) return true;
      NrbfArrayPtr array = value.AsArray();
      // Rank is tested before the first lower bound is read. Wrapping the element type with
      // ArrayOf makes the match exact: an array of Int32 arrays becomes the class
      // "System.Int32[][]", which differs from PrimitiveArray of Int32.
      return array && array->Rank() == 1 && array->LowerBounds()[0] == 0 && array->ElementType().ArrayOf() == *this;
    }
  }
}

bool NrbfMemberType::IsArray() const {
  switch (binaryType) {
    case ENrbfBinaryType::ObjectArray:
    case ENrbfBinaryType::StringArray:
    case ENrbfBinaryType::PrimitiveArray: return true;
    case ENrbfBinaryType::SystemClass:
    case ENrbfBinaryType::Class: {
      // "T[]", "T[,]" or "T[*]", but not a generic name such as "List`1[[T, lib]]".
      size_t open = className.rfind('[');
      if (open == std::string::npos || className.back() != ']') return false;
      // Looks only inside the last bracket. "T[,]" has just a comma there and "T[]" has nothing,
      // so both pass, while "List`1[[T, lib]]" has a T and fails. An array of that generic type
      // ends in "[]" and passes.
      for (size_t i = open + 1; i + 1 < className.size(); ++i) {
        if (className[i] != ',' && className[i] != '*') return false;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace engine

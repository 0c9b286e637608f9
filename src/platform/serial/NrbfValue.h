// One value of an MS-NRBF object graph: null, a primitive, a string, an object or an array.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/serial/NrbfPrimitive.h"

namespace engine {

class NrbfObject;
class NrbfArray;
using NrbfObjectPtr = std::shared_ptr<NrbfObject>;
using NrbfArrayPtr = std::shared_ptr<NrbfArray>;
using NrbfStringPtr = std::shared_ptr<const std::string>;

/// Strings, objects and arrays are shared: two members holding the same pointer are one .NET
/// object, and the writer writes it once and refers to it after. Primitives are plain values.
class NrbfValue {
 public:
  using Storage = std::variant<std::monostate, bool, uint8_t, int8_t, char16_t, int16_t, int32_t, int64_t, uint16_t,
                               uint32_t, uint64_t, float, double, NrbfDecimal, NrbfDateTime, NrbfTimeSpan,
                               NrbfStringPtr, NrbfObjectPtr, NrbfArrayPtr>;

  NrbfValue() = default;
  NrbfValue(std::nullptr_t) {}
  template <NrbfPrimitiveType T>
  NrbfValue(T value) : storage_(std::in_place_type<T>, value) {}
  /// A new string object (UTF-8).
  NrbfValue(std::string text) : storage_(std::make_shared<const std::string>(std::move(text))) {}
  NrbfValue(const char* text) : NrbfValue(std::string(text)) {}
  NrbfValue(NrbfStringPtr text);
  NrbfValue(NrbfObjectPtr object);
  NrbfValue(NrbfArrayPtr array);

  bool IsNull() const { return std::holds_alternative<std::monostate>(storage_); }
  bool IsPrimitive() const { return PrimitiveCode() != ENrbfPrimitive::None; }
  bool IsString() const { return std::holds_alternative<NrbfStringPtr>(storage_); }
  bool IsObject() const { return std::holds_alternative<NrbfObjectPtr>(storage_); }
  bool IsArray() const { return std::holds_alternative<NrbfArrayPtr>(storage_); }
  /// The primitive's type code, or None for null, strings, objects and arrays.
  ENrbfPrimitive PrimitiveCode() const;

  /// The primitive when it is exactly of type T (no conversions), else nullptr.
  template <NrbfPrimitiveType T>
  const T* As() const { return std::get_if<T>(&storage_); }
  /// The string's UTF-8 text, or nullptr when this is not a string.
  const std::string* AsString() const;
  const NrbfStringPtr& StringPtr() const;
  NrbfObjectPtr AsObject() const;
  NrbfArrayPtr AsArray() const;

  /// The address that identifies a shared string, object or array; nullptr for other values.
  const void* Identity() const;
  /// What the value is, for error messages: "null", "Int32", "String", "object PlayerState", "array".
  std::string Describe() const;
  const Storage& Raw() const { return storage_; }

 private:
  Storage storage_;
};

}  // namespace engine

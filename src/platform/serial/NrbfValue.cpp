// Values of an MS-NRBF object graph.
#include "platform/serial/NrbfValue.h"

#include <array>
#include <utility>

#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"

namespace engine {

// Builds a tagged value and answers questions about it, with the alternative held in the variant
// deciding each answer. Constructing from a null string, object or array pointer leaves the
// default monostate, so the value reads as null rather than as a string, object or array without a
// target. The accessors test for one alternative and convert nothing. Copies share what they point
// to, so Identity gives the same address for each, which is how the writer recognises a repeat.
NrbfValue::NrbfValue(NrbfStringPtr text) {
  if (text) storage_ = std::move(text);
}

NrbfValue::NrbfValue(NrbfObjectPtr object) {
  if (object) storage_ = std::move(object);
}

NrbfValue::NrbfValue(NrbfArrayPtr array) {
  if (array) storage_ = std::move(array);
}

namespace {

// None stands for null, strings, objects and arrays alike; IsPrimitive relies on that.
template <class T>
constexpr ENrbfPrimitive CodeOf() {
  if constexpr (NrbfPrimitiveType<T>) {
    return NrbfPrimitiveOf<T>::code;
  } else {
    return ENrbfPrimitive::None;
  }
}

// The primitive code of each alternative of the storage, by its index: read for every member
// written, so a table rather than a visit.
constexpr auto kPrimitiveCodes = []<size_t... I>(std::index_sequence<I...>) {
  return std::array<ENrbfPrimitive, sizeof...(I)>{CodeOf<std::variant_alternative_t<I, NrbfValue::Storage>>()...};
}(std::make_index_sequence<std::variant_size_v<NrbfValue::Storage>>{});

}  // namespace

ENrbfPrimitive NrbfValue::PrimitiveCode() const {
  size_t index = storage_.index();
  // A variant left valueless by an exception reports an index past the table, so it counts as
  // None.
  return index < kPrimitiveCodes.size() ? kPrimitiveCodes[index] : ENrbfPrimitive::None;
}

const std::string* NrbfValue::AsString() const {
  const NrbfStringPtr* text = std::get_if<NrbfStringPtr>(&storage_);
  return text ? text->get() : nullptr;
}

const NrbfStringPtr& NrbfValue::StringPtr() const {
  // Static, so the reference returned for a non-string outlives the call.
  static const NrbfStringPtr none;
  const NrbfStringPtr* text = std::get_if<NrbfStringPtr>(&storage_);
  return text ? *text : none;
}

NrbfObjectPtr NrbfValue::AsObject() const {
  const NrbfObjectPtr* object = std::get_if<NrbfObjectPtr>(&storage_);
  return object ? *object : nullptr;
}

NrbfArrayPtr NrbfValue::AsArray() const {
  const NrbfArrayPtr* array = std::get_if<NrbfArrayPtr>(&storage_);
  return array ? *array : nullptr;
}

const void* NrbfValue::Identity() const {
  if (const NrbfStringPtr* text = std::get_if<NrbfStringPtr>(&storage_)) return text->get();
  if (const NrbfObjectPtr* object = std::get_if<NrbfObjectPtr>(&storage_)) return object->get();
  if (const NrbfArrayPtr* array = std::get_if<NrbfArrayPtr>(&storage_)) return array->get();
  return nullptr;
}

std::string NrbfValue::Describe() const {
  if (IsNull()) return "null";
  if (IsPrimitive()) return NrbfPrimitiveName(PrimitiveCode());
  if (IsString()) return "String";
  if (NrbfObjectPtr object = AsObject()) return "object " + object->ClassName();
  // Null, primitives, strings and objects are ruled out by now, which leaves an array.
  NrbfArrayPtr array = AsArray();
  return "array of " + array->ElementType().TypeName();
}

}  // namespace engine

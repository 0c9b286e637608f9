// Values of an MS-NRBF object graph.
#include "platform/serial/NrbfValue.h"

#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfObject.h"

namespace engine {

NrbfValue::NrbfValue(NrbfStringPtr text) {
  if (text) storage_ = std::move(text);
}

NrbfValue::NrbfValue(NrbfObjectPtr object) {
  if (object) storage_ = std::move(object);
}

NrbfValue::NrbfValue(NrbfArrayPtr array) {
  if (array) storage_ = std::move(array);
}

ENrbfPrimitive NrbfValue::PrimitiveCode() const {
  return std::visit(
      []<class T>(const T&) {
        if constexpr (NrbfPrimitiveType<T>) {
          return NrbfPrimitiveOf<T>::code;
        } else {
          return ENrbfPrimitive::None;
        }
      },
      storage_);
}

const std::string* NrbfValue::AsString() const {
  const NrbfStringPtr* text = std::get_if<NrbfStringPtr>(&storage_);
  return text ? text->get() : nullptr;
}

const NrbfStringPtr& NrbfValue::StringPtr() const {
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
  NrbfArrayPtr array = AsArray();
  return "array of " + array->ElementType().TypeName();
}

}  // namespace engine

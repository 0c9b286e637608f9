// Generic List<T> objects.
#include "platform/serial/NrbfList.h"

#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfError.h"

namespace engine {

// Builds and reads back .NET generic lists as ordinary three-member objects. The constructor turns
// an element type into one class description, and each list built from it pairs that shared
// description with a fresh backing array, the count and a version. Reading goes the other way: it
// checks the members of an object that need not have been built here, then copies out the used
// slots and leaves the spare ones behind.
std::string NrbfList::ClassName(const NrbfMemberType& elementType) {
  return "System.Collections.Generic.List`1[[" + elementType.QualifiedTypeName() + "]]";
}

NrbfMemberType NrbfList::MemberType(const NrbfMemberType& elementType) {
  return NrbfMemberType::SystemClass(ClassName(elementType));
}

int32_t NrbfList::GrownCapacity(size_t count) {
  if (count == 0) return 0;
  // Counts in 64 bits because the doubling can pass INT32_MAX: 5 items give 8, while a count above
  // 2^30 steps to 2^31 and is cut to INT32_MAX at the return.
  int64_t capacity = 4;
  while (static_cast<size_t>(capacity) < count && capacity < INT32_MAX) capacity *= 2;
  return static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX));
}

NrbfList::NrbfList(NrbfMemberType elementType) : elementType_(std::move(elementType)) {
  auto info = std::make_shared<NrbfClassInfo>();
  // Reads elementType_, not the parameter, which has been moved from by now. libraryName stays
  // empty, which marks a class of the core library.
  info->className = ClassName(elementType_);
  info->memberNames = {"_items", "_size", "_version"};
  info->memberTypes = {elementType_.ArrayOf(), NrbfMemberType::Primitive(ENrbfPrimitive::Int32),
                       NrbfMemberType::Primitive(ENrbfPrimitive::Int32)};
  info_ = std::move(info);
}

NrbfObjectPtr NrbfList::New(const std::vector<NrbfValue>& items, std::optional<int32_t> capacity) const {
  if (items.size() > INT32_MAX) throw NrbfError("List has more items than .NET allows");
  int32_t size = static_cast<int32_t>(items.size());
  int32_t slots = capacity.value_or(GrownCapacity(items.size()));
  // size is never negative, so this also rejects a negative capacity before it reaches the array.
  if (slots < size) throw NrbfError("List capacity " + std::to_string(slots) + " is below its size");
  auto array = std::make_shared<NrbfArray>(elementType_, std::vector<int32_t>{slots});
  for (size_t i = 0; i < items.size(); ++i) {
    // A List of a primitive type holds only that primitive; other Lists hold no primitives
    // except a List<object>, which boxes them.
    bool fits = elementType_.binaryType == ENrbfBinaryType::Primitive
                    ? items[i].PrimitiveCode() == elementType_.primitive
                    : !items[i].IsPrimitive() || elementType_.binaryType == ENrbfBinaryType::Object;
    if (!fits) {
      throw NrbfError("List<" + elementType_.TypeName() + "> cannot hold " + items[i].Describe());
    }
    array->Set(i, items[i]);
  }
  // The order must match memberNames; the object's constructor then checks each value against its
  // declared type.
  std::vector<NrbfValue> values{NrbfValue(array), NrbfValue(size), NrbfValue(size)};
  return std::make_shared<NrbfObject>(info_, std::move(values));
}

NrbfObjectPtr NrbfList::Make(const NrbfMemberType& elementType, const std::vector<NrbfValue>& items,
                             std::optional<int32_t> capacity) {
  return NrbfList(elementType).New(items, capacity);
}

std::vector<NrbfValue> NrbfList::Items(const NrbfObject& list) {
  const NrbfValue* sizeValue = list.Find("_size");
  const NrbfValue* itemsValue = list.Find("_items");
  if (!sizeValue || !itemsValue) throw NrbfError(list.ClassName() + " is not a List (no _items and _size)");
  const int32_t* size = sizeValue->As<int32_t>();
  if (!size) throw NrbfError("List _size is " + sizeValue->Describe() + ", not Int32");
  NrbfArrayPtr array = itemsValue->AsArray();
  if (!array && !itemsValue->IsNull()) throw NrbfError("List _items is " + itemsValue->Describe());
  // A null _items counts as zero slots, so it passes only with _size 0, and the loop below then
  // never touches the null array.
  size_t capacity = array ? array->Size() : 0;
  if (*size < 0 || static_cast<size_t>(*size) > capacity || (array && array->Rank() != 1)) {
    throw NrbfError("List _size " + std::to_string(*size) + " does not fit its " + std::to_string(capacity) + " slots");
  }
  std::vector<NrbfValue> items;
  items.reserve(*size);
  for (int32_t i = 0; i < *size; ++i) items.push_back(array->At(i));
  return items;
}

}  // namespace engine

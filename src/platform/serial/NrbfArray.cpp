// Arrays of an MS-NRBF graph.
#include "platform/serial/NrbfArray.h"

#include <algorithm>

#include "platform/serial/NrbfError.h"

namespace engine {

namespace {

// Stores an array of any rank as one flat vector: a typed vector for primitives, a vector of
// NrbfValue for everything else. size_ is the product of the dimension lengths, and construction
// checks shape, lower bounds and element type against each other, throwing NrbfError on a
// mismatch. An array can be built complete, or started by MakeUnfilled and filled in order by
// Append and AppendNulls, during which the vector is shorter than size_.
size_t CountElements(const std::vector<int32_t>& lengths) {
  if (lengths.empty()) throw NrbfError("an array needs at least one dimension");
  int64_t count = 1;
  for (int32_t length : lengths) {
    if (length < 0) throw NrbfError("array length " + std::to_string(length) + " is negative");
    count *= length;
    // Checking after each factor keeps the next product within 64 bits. Lengths 3 and 4 give 12;
    // 65536 and 65536 give 4294967296 and throw, even if a later length is 0.
    if (count > INT32_MAX) throw NrbfError("array has more elements than .NET allows");
  }
  return static_cast<size_t>(count);
}

NrbfArray::Elements EmptyElements(const NrbfMemberType& elementType, size_t count) {
  NrbfArray::Elements elements;
  if (elementType.binaryType != ENrbfBinaryType::Primitive) {
    elements = std::vector<NrbfValue>(count);
    return elements;
  }
  // The visitor turns the runtime primitive code into a C++ type, so the variant ends up holding a
  // vector of exactly that type, filled with zero values.
  bool known = VisitNrbfPrimitive(elementType.primitive, [&]<class T>(std::type_identity<T>) {
    elements = std::vector<T>(count);
  });
  if (!known) throw NrbfError("array of primitive " + NrbfPrimitiveName(elementType.primitive) + " is not possible");
  return elements;
}

size_t ElementCount(const NrbfArray::Elements& elements) {
  return std::visit([](const auto& vector) { return vector.size(); }, elements);
}

}  // namespace

NrbfArray::NrbfArray(NrbfMemberType elementType, std::vector<int32_t> lengths, std::vector<int32_t> lowerBounds)
    : elementType_(std::move(elementType)), lengths_(std::move(lengths)), lowerBounds_(std::move(lowerBounds)) {
  // The shape is counted first, so a negative or oversized length throws before any elements are
  // allocated.
  size_ = CountElements(lengths_);
  if (lowerBounds_.empty()) lowerBounds_.assign(lengths_.size(), 0);
  if (lowerBounds_.size() != lengths_.size()) throw NrbfError("array needs one lower bound per dimension");
  elements_ = EmptyElements(elementType_, size_);
}

NrbfArray::NrbfArray(NrbfMemberType elementType, std::vector<int32_t> lengths, std::vector<int32_t> lowerBounds,
                     Elements elements)
    : elementType_(std::move(elementType)),
      lengths_(std::move(lengths)),
      lowerBounds_(std::move(lowerBounds)),
      elements_(std::move(elements)) {
  size_ = CountElements(lengths_);
  // Omitted lower bounds mean that each dimension starts at 0.
  if (lowerBounds_.empty()) lowerBounds_.assign(lengths_.size(), 0);
  if (lowerBounds_.size() != lengths_.size()) throw NrbfError("array needs one lower bound per dimension");
  if (ElementCount(elements_) != size_) throw NrbfError("array elements do not match its dimensions");
  bool packed = !std::holds_alternative<std::vector<NrbfValue>>(elements_);
  // Primitives must come as a typed vector and everything else as NrbfValue; the other methods
  // choose their path by which vector is held.
  if (packed != HoldsPrimitives()) throw NrbfError("array elements do not match its element type");
  if (packed) {
    // Being packed is not enough: the vector's own element type is mapped back to its code, so
    // that, say, 32-bit integers cannot pass as an array declared to hold doubles.
    ENrbfPrimitive held = ENrbfPrimitive::None;
    std::visit(
        [&]<class V>(const V&) {
          if constexpr (NrbfPrimitiveType<typename V::value_type>) held = NrbfPrimitiveOf<typename V::value_type>::code;
        },
        elements_);
    if (held != elementType_.primitive) throw NrbfError("array elements do not match its element type");
  }
}

// Checks nothing itself, as MakeUnfilled has already validated the shape. The size is passed
// separately because items does not yet hold that many elements.
NrbfArray::NrbfArray(UnfilledKey, NrbfMemberType elementType, std::vector<int32_t> lengths,
                     std::vector<int32_t> lowerBounds, size_t size, std::vector<NrbfValue> items)
    : elementType_(std::move(elementType)),
      lengths_(std::move(lengths)),
      lowerBounds_(std::move(lowerBounds)),
      size_(size),
      elements_(std::move(items)) {}

NrbfArrayPtr NrbfArray::Make(NrbfMemberType elementType, std::vector<NrbfValue> items) {
  if (elementType.binaryType == ENrbfBinaryType::Primitive) {
    throw NrbfError("an array of primitives is built with NrbfArray::MakeValues");
  }
  // Must come before the cast to int32_t below, which could not represent a larger count.
  if (items.size() > INT32_MAX) throw NrbfError("array has more elements than .NET allows");
  // The count is taken here because items is moved away in the call that follows.
  std::vector<int32_t> lengths{static_cast<int32_t>(items.size())};
  return std::make_shared<NrbfArray>(std::move(elementType), std::move(lengths), std::vector<int32_t>{},
                                     Elements(std::move(items)));
}

NrbfArrayPtr NrbfArray::MakeUnfilled(NrbfMemberType elementType, std::vector<int32_t> lengths,
                                     std::vector<int32_t> lowerBounds, size_t reserve) {
  if (elementType.binaryType == ENrbfBinaryType::Primitive) throw NrbfError("primitive arrays are read whole, not element by element");
  size_t size = CountElements(lengths);
  if (lowerBounds.empty()) lowerBounds.assign(lengths.size(), 0);
  if (lowerBounds.size() != lengths.size()) throw NrbfError("array needs one lower bound per dimension");
  std::vector<NrbfValue> items;
  // reserve is only a hint, capped at the real size: 1000 for a 12-element array reserves 12. A
  // small hint lets a large declared length take memory only as elements arrive.
  items.reserve(std::min(reserve, size));
  return std::make_shared<NrbfArray>(UnfilledKey{}, std::move(elementType), std::move(lengths), std::move(lowerBounds),
                                     size, std::move(items));
}

void NrbfArray::Append(NrbfValue value) {
  std::vector<NrbfValue>* items = std::get_if<std::vector<NrbfValue>>(&elements_);
  // items is null when the array holds primitives, so those are refused here along with a full
  // array.
  if (!items || items->size() >= size_) throw NrbfError("array is already full");
  items->push_back(std::move(value));
}

void NrbfArray::AppendNulls(size_t count) {
  std::vector<NrbfValue>* items = std::get_if<std::vector<NrbfValue>>(&elements_);
  // Append never lets the vector pass size_, so the subtraction cannot wrap. With 7 of 10 elements
  // present, a run of up to 3 fits.
  if (!items || count > size_ - items->size()) throw NrbfError("array is already full");
  items->resize(items->size() + count);
}

NrbfValue NrbfArray::At(size_t index) const {
  // Primitives are wrapped in a new NrbfValue, so the result is a copy in either case. The bound
  // is the number of elements stored so far, and going past it throws std::out_of_range, not
  // NrbfError.
  return std::visit(
      [&]<class V>(const V& vector) -> NrbfValue {
        if constexpr (std::is_same_v<V, std::vector<NrbfValue>>) {
          return vector.at(index);
        } else {
          return NrbfValue(static_cast<typename V::value_type>(vector.at(index)));
        }
      },
      elements_);
}

void NrbfArray::Set(size_t index, NrbfValue value) {
  if (index >= size_) throw NrbfError("array index " + std::to_string(index) + " is out of range");
  std::visit(
      [&]<class V>(V& vector) {
        if constexpr (std::is_same_v<V, std::vector<NrbfValue>>) {
          vector[index] = std::move(value);
        } else {
          using T = typename V::value_type;
          // The value must give up a T, the vector's own element type; otherwise the call throws
          // and the element keeps its old value.
          const T* primitive = value.template As<T>();
          if (!primitive) {
            throw NrbfError("array of " + NrbfPrimitiveName(NrbfPrimitiveOf<T>::code) + " cannot hold " +
                            value.Describe());
          }
          vector[index] = *primitive;
        }
      },
      elements_);
}

const std::vector<NrbfValue>& NrbfArray::Items() const {
  // A static empty vector gives primitive arrays something to return by reference that outlives
  // the call.
  static const std::vector<NrbfValue> none;
  const std::vector<NrbfValue>* items = std::get_if<std::vector<NrbfValue>>(&elements_);
  return items ? *items : none;
}

void NrbfArray::ClearValues() {
  // Clearing inside the visit keeps the same kind of vector, so the array still matches its
  // element type.
  std::visit([](auto& vector) { vector.clear(); }, elements_);
  size_ = 0;
  // The rank stays the same and each length becomes 0, which keeps the product of the lengths
  // equal to size_.
  lengths_.assign(lengths_.size(), 0);
}

}  // namespace engine

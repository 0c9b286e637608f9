// A .NET array in an MS-NRBF graph: its element type, its dimensions and its elements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfValue.h"

namespace engine {

/// Arrays of primitives keep their elements packed in a std::vector of the C++ type (a byte[]
/// is a std::vector<uint8_t>); other arrays keep one NrbfValue per element. Several dimensions
/// are stored flat, last index fastest, as .NET writes them.
class NrbfArray {
 public:
  using Elements = std::variant<std::vector<NrbfValue>, std::vector<bool>, std::vector<uint8_t>, std::vector<int8_t>,
                                std::vector<char16_t>, std::vector<int16_t>, std::vector<int32_t>, std::vector<int64_t>,
                                std::vector<uint16_t>, std::vector<uint32_t>, std::vector<uint64_t>, std::vector<float>,
                                std::vector<double>, std::vector<NrbfDecimal>, std::vector<NrbfDateTime>,
                                std::vector<NrbfTimeSpan>>;

  /// An array of the given dimensions, every element null or zero. No lower bounds means 0s.
  /// Throws NrbfError when the dimensions are negative or do not fit an int32 count.
  NrbfArray(NrbfMemberType elementType, std::vector<int32_t> lengths, std::vector<int32_t> lowerBounds = {});
  /// An array over given elements; their count must match the dimensions (else NrbfError).
  NrbfArray(NrbfMemberType elementType, std::vector<int32_t> lengths, std::vector<int32_t> lowerBounds,
            Elements elements);

  /// A one-dimensional array of strings, objects or arrays (element type String, Object, Class...).
  static NrbfArrayPtr Make(NrbfMemberType elementType, std::vector<NrbfValue> items);
  /// A one-dimensional array of primitives.
  template <NrbfPrimitiveType T>
  static NrbfArrayPtr MakeValues(std::vector<T> values) {
    std::vector<int32_t> lengths{static_cast<int32_t>(values.size())};
    return std::make_shared<NrbfArray>(NrbfMemberType::PrimitiveOf<T>(), std::move(lengths), std::vector<int32_t>{},
                                       Elements(std::move(values)));
  }

  /// An array a reader fills in element order with Append, so memory follows the elements that
  /// actually arrive rather than a declared length. Until full it holds fewer than Size().
  static NrbfArrayPtr MakeUnfilled(NrbfMemberType elementType, std::vector<int32_t> lengths,
                                   std::vector<int32_t> lowerBounds, size_t reserve);
  /// Only MakeUnfilled can name the key: the array it builds is short of its size until filled.
  class UnfilledKey {
    UnfilledKey() = default;
    friend class NrbfArray;
  };
  NrbfArray(UnfilledKey, NrbfMemberType elementType, std::vector<int32_t> lengths, std::vector<int32_t> lowerBounds,
            size_t size, std::vector<NrbfValue> items);
  /// The next element of an unfilled array of non-primitives (NrbfError once it is full).
  void Append(NrbfValue value);
  void AppendNulls(size_t count);

  const NrbfMemberType& ElementType() const { return elementType_; }
  bool HoldsPrimitives() const { return elementType_.binaryType == ENrbfBinaryType::Primitive; }
  int Rank() const { return static_cast<int>(lengths_.size()); }
  const std::vector<int32_t>& Lengths() const { return lengths_; }
  const std::vector<int32_t>& LowerBounds() const { return lowerBounds_; }
  size_t Size() const { return size_; }

  /// Any element as a value (primitives copied out).
  NrbfValue At(size_t index) const;
  /// Replaces an element; a primitive array takes only its own primitive type (else NrbfError).
  void Set(size_t index, NrbfValue value);
  /// The elements of a non-primitive array (empty for primitive arrays).
  const std::vector<NrbfValue>& Items() const;
  /// The packed elements when this holds primitives of exactly type T, else nullptr.
  template <NrbfPrimitiveType T>
  const std::vector<T>* Values() const { return std::get_if<std::vector<T>>(&elements_); }
  const Elements& RawElements() const { return elements_; }
  /// Drops every element: cuts the graph's edges so a large graph frees without recursion.
  void ClearValues();

 private:
  NrbfMemberType elementType_;
  std::vector<int32_t> lengths_;
  std::vector<int32_t> lowerBounds_;
  size_t size_ = 0;
  Elements elements_;
};

}  // namespace engine

// An instance of a .NET class in an MS-NRBF graph: class, library, and ordered members.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/NrbfArray.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfValue.h"

namespace engine {

/// What a class record describes once for all its instances: name, library and members in
/// stream order. .NET lists a class's own fields first, then each base class's; a base class's
/// private fields are named "Base+field".
struct NrbfClassInfo {
  std::string className;
  std::string libraryName;  // empty for classes of the core library (mscorlib)
  std::vector<std::string> memberNames;
  std::vector<NrbfMemberType> memberTypes;

  /// Index of the member, or -1.
  int IndexOf(std::string_view name) const;
};

class NrbfObject {
 public:
  /// A class without members yet; an empty library means a class of the core library.
  NrbfObject(std::string className, std::string libraryName);
  /// An instance of a described class, all members null (the reader fills them).
  explicit NrbfObject(std::shared_ptr<const NrbfClassInfo> info);
  /// An instance of a described class holding these values, one per member in order; throws
  /// NrbfError when the count or a value's type does not match the description.
  NrbfObject(std::shared_ptr<const NrbfClassInfo> info, std::vector<NrbfValue> values);
  static NrbfObjectPtr Make(std::string className, std::string libraryName) {
    return std::make_shared<NrbfObject>(std::move(className), std::move(libraryName));
  }

  const std::string& ClassName() const { return info_->className; }
  const std::string& LibraryName() const { return info_->libraryName; }
  bool IsSystemClass() const { return info_->libraryName.empty(); }
  /// A .NET struct: written inline where it is used, never shared (default false).
  bool IsValueType() const { return valueType_; }
  void SetValueType(bool valueType) { valueType_ = valueType; }
  const std::shared_ptr<const NrbfClassInfo>& Info() const { return info_; }

  size_t MemberCount() const { return values_.size(); }
  const std::string& MemberName(size_t index) const { return info_->memberNames[index]; }
  const NrbfMemberType& MemberType(size_t index) const { return info_->memberTypes[index]; }
  const NrbfValue& Value(size_t index) const { return values_[index]; }
  void SetValue(size_t index, const NrbfValue& value) { values_[index] = value; }
  void SetValue(size_t index, NrbfValue&& value) { values_[index] = std::move(value); }
  /// Drops every member value: cuts the graph's edges so a large graph frees without recursion.
  void ClearValues();

  // [SECTION] Building, in the member order .NET uses (own fields, then inherited ones)
  /// Appends a member; throws NrbfError when the name is taken.
  NrbfObject& Add(std::string name, NrbfMemberType type, NrbfValue value);
  /// Appends a member typed after its value; throws NrbfError for null (give the type instead).
  NrbfObject& Add(std::string name, NrbfValue value);
  /// Replaces an existing member's value; throws NrbfError when there is none.
  NrbfObject& Set(std::string_view name, NrbfValue value);

  // [SECTION] Mapping members onto game records; every miss throws NrbfError naming the member
  const NrbfValue* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  /// The member itself, whatever it holds; throws when absent.
  const NrbfValue& Member(std::string_view name) const;
  /// A primitive member of exactly type T (Get<int32_t> for Int32, Get<float> for Single).
  template <NrbfPrimitiveType T>
  T Get(std::string_view name) const {
    const NrbfValue& value = Member(name);
    if (const T* primitive = value.template As<T>()) return *primitive;
    throw WrongType(name, NrbfPrimitiveName(NrbfPrimitiveOf<T>::code), value);
  }
  /// A string member; null reads as "".
  std::string GetString(std::string_view name) const;
  std::optional<std::string> GetNullableString(std::string_view name) const;
  /// An object member, or nullptr for null.
  NrbfObjectPtr GetObject(std::string_view name) const;
  /// An array member, or nullptr for null.
  NrbfArrayPtr GetArray(std::string_view name) const;
  /// A one-dimensional array of primitives of exactly type T; null reads as empty.
  template <NrbfPrimitiveType T>
  std::vector<T> GetValues(std::string_view name) const {
    NrbfArrayPtr array = GetArray(name);
    if (!array) return {};
    const std::vector<T>* values = array->template Values<T>();
    if (!values || array->Rank() != 1) {
      throw WrongType(name, NrbfSystemTypeName(NrbfPrimitiveOf<T>::code) + "[]", Member(name));
    }
    return *values;
  }
  /// The items of a generic List member (_items up to _size); null reads as empty.
  std::vector<NrbfValue> GetList(std::string_view name) const;
  /// The items of a List of objects; null items stay nullptr, other values throw.
  std::vector<NrbfObjectPtr> GetObjectList(std::string_view name) const;

 private:
  NrbfError WrongType(std::string_view name, const std::string& expected, const NrbfValue& found) const;
  NrbfClassInfo& MutableInfo();

  std::shared_ptr<const NrbfClassInfo> info_;
  std::vector<NrbfValue> values_;
  bool valueType_ = false;
};

}  // namespace engine

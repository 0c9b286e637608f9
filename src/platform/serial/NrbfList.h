// .NET's generic List<T> as BinaryFormatter writes it: a core-library class with _items, _size, _version.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfValue.h"

namespace engine {

/// A List<T> is the class "System.Collections.Generic.List`1[[T, T's library]]" of the core
/// library, whatever T is. Its members, in order: _items, an array sized to the capacity (nulls
/// or zeros past the size), declared T[] (a List of a game class declares _items as the class
/// "T[]" of the game's library); _size, the count (Int32); _version (Int32).
class NrbfList {
 public:
  /// The Lists of one element type. Made once, it gives every list it builds one shared class
  /// description, so each list costs only its items (and a writer knows the class by its address).
  explicit NrbfList(NrbfMemberType elementType);
  const NrbfMemberType& ElementType() const { return elementType_; }
  /// The class description its lists share, for writers that stream lists without building them.
  const NrbfClassInfo& Info() const { return *info_; }
  /// A List<T> over items, as Make builds it.
  NrbfObjectPtr New(const std::vector<NrbfValue>& items, std::optional<int32_t> capacity = std::nullopt) const;

  /// "System.Collections.Generic.List`1[[PlayerState, Assembly-CSharp, Version=...]]".
  static std::string ClassName(const NrbfMemberType& elementType);
  /// How a class declares a member of type List<T>.
  static NrbfMemberType MemberType(const NrbfMemberType& elementType);
  /// The capacity a List reaches by adding count items one by one: 0, then 4, doubling.
  static int32_t GrownCapacity(size_t count);
  /// A List<T> over items. Capacity defaults to GrownCapacity (what .NET writes for a list built
  /// with Add) and _version to the count. Items must suit the element type: primitives of its
  /// type for a primitive T, else strings, objects, arrays or nulls. Throws NrbfError on a misfit.
  static NrbfObjectPtr Make(const NrbfMemberType& elementType, const std::vector<NrbfValue>& items,
                            std::optional<int32_t> capacity = std::nullopt);
  /// The first _size items of a List; throws NrbfError when the object is not a sound List.
  static std::vector<NrbfValue> Items(const NrbfObject& list);

 private:
  NrbfMemberType elementType_;
  std::shared_ptr<const NrbfClassInfo> info_;
};

}  // namespace engine

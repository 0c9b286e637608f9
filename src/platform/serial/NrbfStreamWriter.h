// The records of an MS-NRBF stream, written straight to bytes in the order the caller gives them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/serial/ByteWriter.h"
#include "platform/serial/NrbfList.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfPrimitive.h"
#include "platform/serial/NrbfRecord.h"

namespace engine {

struct NrbfClassInfo;

/// The record layer under NrbfWriter, also driven directly by writers that walk their own records
/// (the save list) rather than an object graph. It numbers the stream's objects, declares each
/// library just before the first record that names it, and describes each class once: later
/// instances refer to the record that carried the description (ClassWithId).
/// What comes in what order is the caller's: .NET wants the root first (the first id), then every
/// object it reaches in the order first met, each written whole, referred to by id where used.
/// Types are taken as sound (NrbfWriter checks the graphs it is given); member values go to
/// Out() as their declared types say.
class NrbfStreamWriter {
 public:
  /// Starts with the stream header, which names the first id as the root's.
  NrbfStreamWriter();

  int32_t NewId() { return nextId_++; }
  ByteWriter& Out() { return out_; }

  /// Opens an object: the full description the first time a class like this one comes, else a
  /// reference to that first description. One value per member follows, in order.
  void Object(const NrbfClassInfo& info, int32_t id);
  /// Whether a class like this one has been described in the stream already.
  bool IsDescribed(const NrbfClassInfo& info);
  /// Opens an array with one length per dimension (no lower bounds means 0s). Its elements follow:
  /// packed values when they are primitives, else one value each (nulls in runs, see Nulls).
  void Array(int32_t id, const NrbfMemberType& element, std::span<const int32_t> lengths,
             std::span<const int32_t> lowerBounds = {});

  /// A new string object where it is first met; its id serves later references.
  int32_t String(std::string_view utf8);
  void Reference(int32_t id);
  void Null() { Record(ENrbfRecord::ObjectNull); }
  /// Consecutive nulls in an array, as few records as the counts allow.
  void Nulls(size_t count);
  /// Before a primitive that a member declared Object holds.
  void Boxed(ENrbfPrimitive code);

  /// The items array of a List<T> as .NET grows it: the items, then the spare capacity. Ints are
  /// packed with zeros for the spare places; other items are written by `write`, and absent ones
  /// (null pointers) and the spare places go as runs of nulls.
  template <class T, class Write>
  void ListItems(int32_t id, const NrbfMemberType& element, const std::vector<T>& items, Write&& write) {
    const int32_t capacity[1] = {NrbfList::GrownCapacity(items.size())};
    const size_t spare = static_cast<size_t>(capacity[0]) - items.size();
    Array(id, element, capacity);
    if constexpr (std::is_same_v<T, int>) {
      for (int value : items) out_.WriteI32(value);
      for (size_t i = 0; i < spare; ++i) out_.WriteI32(0);
    } else {
      size_t nulls = 0;
      for (const T& item : items) {
        if (!item) {
          nulls++;
          continue;
        }
        Nulls(nulls);
        nulls = 0;
        write(item);
      }
      Nulls(nulls + spare);
    }
  }

  /// Ends the stream and hands over its bytes.
  std::vector<uint8_t> Finish();

 private:
  void Record(ENrbfRecord record) { out_.WriteU8(static_cast<uint8_t>(record)); }
  int32_t Library(const std::string& name);
  int32_t DescriptionId(const NrbfClassInfo& info);
  void Describe(const NrbfClassInfo& info, int32_t id);
  void WriteTypeInfo(const NrbfMemberType& type);

  ByteWriter out_;
  int32_t nextId_ = 1;
  std::unordered_map<std::string, int32_t> libraries_;
  // Class descriptions written so far, each with the id of the record that carried it: by the
  // description object (all instances built alike, or read from one record, share one), and by
  // class name for descriptions met again in another object.
  struct Description {
    const NrbfClassInfo* info;
    int32_t id;
  };
  std::unordered_map<std::string_view, std::vector<Description>> classesByName_;
  std::unordered_map<const NrbfClassInfo*, int32_t> classesByInfo_;
};

}  // namespace engine

// NrbfRecordStream: one pass over an MS-NRBF stream whose classes a file format knows, read
// straight into that format's records.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/serial/ByteReader.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfRecord.h"

namespace engine {

/// Thrown by a record stream for anything it does not take: the general reader is to decide.
struct NrbfUnusual {};

/// The mechanics shared by the readers of the game's save files. A format (a subclass) names the
/// class descriptions it takes, exactly as they must stand, and reads each object's members in
/// order with the helpers below. A reference waits in a table by id until its object arrives,
/// or takes the object already read; what an id must be is set by the first reference to it
/// (its kind). A List waits for its array, which then fills the List's vector in place. Every
/// check the general reader makes on a sound file (ids defined once and all defined, the
/// message end and nothing after it, List sizes within their arrays, the array element limit)
/// holds here; anything else throws NrbfUnusual.
class NrbfRecordStream {
 public:
  using Kind = uint16_t;
  /// Kinds the stream itself gives: none yet, a string, and the root (the header's id).
  static constexpr Kind kNoKind = 0;
  static constexpr Kind kTextKind = 1;
  static constexpr Kind kRootKind = 2;

  /// A List read, waiting for its array: where the items go (the owner's optional vector), and
  /// how many of the array's elements are items.
  struct ListFill {
    void* target = nullptr;
    int32_t size = 0;
  };
  /// A class the format takes: the number its reader knows it by, and its description.
  struct KnownClass {
    int layout;
    const NrbfClassInfo* info;
  };

 protected:
  NrbfRecordStream(std::span<const uint8_t> bytes, const std::vector<KnownClass>& classes);
  virtual ~NrbfRecordStream() = default;

  /// Reads the stream to its end; afterwards every reference has been filled.
  void Run();

  // [SECTION] What the format says
  /// Whether an object of the layout may stand where the kind is expected.
  virtual bool Fits(Kind kind, int layout) const = 0;
  /// Records any number of owners share; other kinds (Lists, arrays) have one owner each.
  virtual bool IsShared(Kind kind) const = 0;
  /// Reads the members of an object, returning the record references to it receive.
  virtual std::shared_ptr<void> ReadObject(int32_t id, Kind kind, int layout) = 0;
  /// Puts a shared record where a reference of the kind waits.
  virtual void Assign(Kind kind, void* dest, const std::shared_ptr<void>& record) = 0;
  /// Reads the elements of an array of class elements (a BinaryArray), or throws NrbfUnusual.
  virtual void ReadClassArray(Kind kind, std::string_view elementClass, int32_t length, ListFill& fill) = 0;
  /// Reads the packed elements of a primitive array waited for as the kind.
  virtual void ReadPrimitiveArray(Kind kind, ENrbfPrimitive code, int32_t length, void* dest) = 0;
  /// The kind of the string arrays of List<string>, or kNoKind when the format has none.
  virtual Kind TextItemsKind() const { return kNoKind; }

  // [SECTION] Helpers for the format's readers
  int Int() { return in_.ReadI32(); }
  float Float() { return in_.ReadF32(); }
  bool Bool() { return in_.ReadBool(); }
  /// A string member: inline, a reference to one read before, or null.
  std::optional<std::string> Text();
  /// A reference member to an object waited for as the kind; false for null (dest left alone).
  bool Ref(Kind kind, void* dest);
  template <class T>
  void Record(Kind kind, std::shared_ptr<T>& field) {
    field = nullptr;
    Ref(kind, &field);
  }
  template <class T>
  void List(Kind kind, std::optional<T>& field) {
    field.reset();
    Ref(kind, &field);
  }
  /// The members of a List<T> whose array is waited for as itemsKind.
  void ReadList(int32_t id, Kind itemsKind);
  /// The only place waiting for the id (a List's owner, a List's array).
  void* SoleWaiter(int32_t id);
  /// The elements of an array of records: references and runs of nulls, only nulls past the size.
  template <class T>
  void RecordItems(int32_t length, ListFill& fill, Kind elementKind);
  void Check() {
    if (!in_.Ok()) throw NrbfUnusual{};
  }
  ByteReader& In() { return in_; }
  /// The library a BinaryLibrary record named, or throws.
  const std::string& LibraryName(int32_t id) const;

 private:
  struct Entry {
    Kind kind = kNoKind;
    bool done = false;
    int16_t layout = -1;  // of a class record, for the ClassWithId records that reuse it
    int32_t firstWaiter = -1;
    std::string_view text;
    std::shared_ptr<void> record;
  };
  struct Waiter {
    void* dest;
    int32_t next;
  };

  Entry& At(int32_t id);
  void Want(int32_t id, Kind kind, void* dest);
  void Finish(int32_t id, Kind kind, std::shared_ptr<void> record);
  std::string_view ReadText();
  void DefineText(int32_t id, std::string_view text);
  void Library();
  uint8_t SlotCode();
  int Describe(ENrbfRecord record);
  void Object(int32_t id, int layout);
  void BinaryArray();
  void PrimitiveArray();
  void TextArray();
  ListFill& FillOf(int32_t id, Kind kind, int32_t length);
  int64_t NullRun(uint8_t code, int64_t room);

  ByteReader in_;
  const std::vector<KnownClass>& classes_;
  // Each defining record takes at least six bytes, so the ids of a sound file stay below this.
  int64_t maxId_;
  std::vector<Entry> entries_;
  std::vector<Waiter> waiters_;
  std::deque<ListFill> fills_;
  std::unordered_map<int32_t, std::string> libraries_;
  size_t open_ = 0;   // ids referred to and not read yet
  size_t slots_ = 0;  // elements of non-primitive arrays, as the general reader counts them
  bool rootRead_ = false;
};

template <class T>
void NrbfRecordStream::RecordItems(int32_t length, ListFill& fill, Kind elementKind) {
  auto& target = *static_cast<std::optional<std::vector<std::shared_ptr<T>>>*>(fill.target);
  std::vector<std::shared_ptr<T>>& items = target.emplace(static_cast<size_t>(fill.size));
  for (int32_t i = 0; i < length;) {
    uint8_t code = SlotCode();
    if (code == static_cast<uint8_t>(ENrbfRecord::MemberReference)) {
      int32_t id = in_.ReadI32();
      Check();
      if (i >= fill.size) throw NrbfUnusual{};
      Want(id, elementKind, &items[static_cast<size_t>(i)]);
      i++;
    } else {
      i += static_cast<int32_t>(NullRun(code, length - i));
    }
  }
}

}  // namespace engine

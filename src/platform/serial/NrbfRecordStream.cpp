// NrbfRecordStream: the record loop, the id table and the Lists' arrays.
#include "platform/serial/NrbfRecordStream.h"

#include <algorithm>

#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfReader.h"

namespace engine {

// Reads the stream in one loop over top-level records, handing the members of objects to the
// format's subclass and linking objects by id through entries_. Want notes the place a reference
// must fill, and Finish fills it when the object arrives, so an object needs a first reference
// before its record, the root getting one from Run. Strings go the other way and are defined
// before they are referred to. What does not fit throws NrbfUnusual. classes_ is kept by reference
// and must outlive this object, and maxId_ limits how far entries_ can grow: 600 bytes allow ids
// up to 116.
NrbfRecordStream::NrbfRecordStream(std::span<const uint8_t> bytes, const std::vector<KnownClass>& classes)
    : in_(bytes), classes_(classes), maxId_(static_cast<int64_t>(bytes.size() / 6 + 16)) {}

void NrbfRecordStream::Run() {
  entries_.resize(std::min<size_t>(1024, static_cast<size_t>(maxId_) + 1));
  if (in_.ReadU8() != static_cast<uint8_t>(ENrbfRecord::SerializedStreamHeader)) throw NrbfUnusual{};
  int32_t rootId = in_.ReadI32();
  in_.ReadI32();  // the headers id, for remoting only
  int32_t major = in_.ReadI32();
  int32_t minor = in_.ReadI32();
  Check();
  if (major != 1 || minor != 0) throw NrbfUnusual{};
  // The root has no place to fill, so its destination is null; waiting for it gives the id a kind,
  // without which Object would refuse it.
  Want(rootId, kRootKind, nullptr);
  for (bool ended = false; !ended;) {
    uint8_t code = in_.ReadU8();
    Check();
    switch (static_cast<ENrbfRecord>(code)) {
      case ENrbfRecord::MessageEnd: ended = true; break;
      case ENrbfRecord::BinaryLibrary: Library(); break;
      case ENrbfRecord::SystemClassWithMembersAndTypes:
      case ENrbfRecord::ClassWithMembersAndTypes: {
        int32_t id = in_.ReadI32();
        int layout = Describe(static_cast<ENrbfRecord>(code));
        Object(id, layout);
        break;
      }
      case ENrbfRecord::ClassWithId: {
        int32_t id = in_.ReadI32();
        int32_t described = in_.ReadI32();
        Check();
        // Object stores the layout, so the id must name a class object already begun; strings,
        // arrays and unread ids still hold -1 and are refused.
        int layout = At(described).layout;
        if (layout < 0) throw NrbfUnusual{};
        Object(id, layout);
        break;
      }
      case ENrbfRecord::BinaryObjectString: {
        int32_t id = in_.ReadI32();
        DefineText(id, ReadText());
        break;
      }
      case ENrbfRecord::BinaryArray: BinaryArray(); break;
      case ENrbfRecord::ArraySinglePrimitive: PrimitiveArray(); break;
      case ENrbfRecord::ArraySingleString: TextArray(); break;
      default: throw NrbfUnusual{};
    }
  }
  if (in_.Remaining() > 0 || open_ > 0 || !rootRead_) throw NrbfUnusual{};
}

NrbfRecordStream::Entry& NrbfRecordStream::At(int32_t id) {
  if (id <= 0 || id > maxId_) throw NrbfUnusual{};
  size_t index = static_cast<size_t>(id);
  // Growing can move the entries, so a reference from an earlier call must not be used after
  // looking up another id. With 1024 entries, id 1500 makes 2048 and id 5000 makes 5001.
  if (index >= entries_.size()) entries_.resize(std::max(index + 1, entries_.size() * 2));
  return entries_[index];
}

// The first reference sets the kind and counts the id as open; later ones must ask for the same
// kind, and it must be one that can be shared. A record already read is assigned at once.
// Otherwise dest is kept for Finish to write, so it must stay at its address until then.
void NrbfRecordStream::Want(int32_t id, Kind kind, void* dest) {
  Entry& entry = At(id);
  if (entry.done) {
    if (entry.kind != kind || !IsShared(kind)) throw NrbfUnusual{};
    Assign(kind, dest, entry.record);
    return;
  }
  if (entry.kind == kNoKind) {
    entry.kind = kind;
    open_++;
  } else if (entry.kind != kind || !IsShared(kind)) {
    throw NrbfUnusual{};
  }
  waiters_.push_back(Waiter{dest, entry.firstWaiter});
  entry.firstWaiter = static_cast<int32_t>(waiters_.size() - 1);
}

void* NrbfRecordStream::SoleWaiter(int32_t id) {
  const Entry& entry = At(id);
  if (entry.firstWaiter < 0) throw NrbfUnusual{};
  return waiters_[static_cast<size_t>(entry.firstWaiter)].dest;
}

void NrbfRecordStream::Finish(int32_t id, Kind kind, std::shared_ptr<void> record) {
  Entry& entry = At(id);
  // Arrays are read straight into their destination and pass null here, which leaves the waiters
  // alone but still marks the id as done.
  if (record) {
    for (int32_t w = entry.firstWaiter; w >= 0; w = waiters_[static_cast<size_t>(w)].next) {
      Assign(kind, waiters_[static_cast<size_t>(w)].dest, record);
    }
  }
  entry.done = true;
  entry.record = std::move(record);
  if (kind == kRootKind) rootRead_ = true;
  open_--;
}

std::string_view NrbfRecordStream::ReadText() {
  uint32_t length = in_.Read7BitEncoded();
  std::span<const uint8_t> text = in_.ReadBytes(length);
  Check();
  return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

// Refuses an id that was already referred to as an object or defined before, so a string never
// touches open_. The text stays a view of the bytes read, which must stay alive while the ids are
// in use.
void NrbfRecordStream::DefineText(int32_t id, std::string_view text) {
  Check();
  Entry& entry = At(id);
  if (entry.kind != kNoKind || entry.done) throw NrbfUnusual{};
  entry.kind = kTextKind;
  entry.done = true;
  entry.text = text;
}

void NrbfRecordStream::Library() {
  int32_t id = in_.ReadI32();
  std::string_view name = ReadText();
  if (!libraries_.emplace(id, std::string(name)).second) throw NrbfUnusual{};
}

const std::string& NrbfRecordStream::LibraryName(int32_t id) const {
  auto library = libraries_.find(id);
  if (library == libraries_.end() || library->second.empty()) throw NrbfUnusual{};
  return library->second;
}

// The record code of a member or element that is not a primitive, past any library records.
uint8_t NrbfRecordStream::SlotCode() {
  uint8_t code = in_.ReadU8();
  while (code == static_cast<uint8_t>(ENrbfRecord::BinaryLibrary)) {
    Library();
    code = in_.ReadU8();
  }
  Check();
  return code;
}

// A run of nulls in an array with `room` elements left; anything else throws.
int64_t NrbfRecordStream::NullRun(uint8_t code, int64_t room) {
  int64_t run = 0;
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::ObjectNull: run = 1; break;
    case ENrbfRecord::ObjectNullMultiple256: run = in_.ReadU8(); break;
    case ENrbfRecord::ObjectNullMultiple: run = in_.ReadI32(); break;
    default: throw NrbfUnusual{};
  }
  Check();
  // A run of zero would leave the caller's loop at the same element, and a long one would pass the
  // array's end: with 7 of 10 elements read, at most 3 nulls fit.
  if (run < 1 || run > room) throw NrbfUnusual{};
  return run;
}

// A class description, which must be the format's own for its class.
int NrbfRecordStream::Describe(ENrbfRecord record) {
  NrbfClassInfo info;
  info.className = std::string(ReadText());
  int32_t count = in_.ReadI32();
  Check();
  if (count < 0 || count > 256) throw NrbfUnusual{};
  info.memberNames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) info.memberNames.emplace_back(ReadText());
  info.memberTypes.resize(static_cast<size_t>(count));
  for (NrbfMemberType& type : info.memberTypes) {
    uint8_t binaryType = in_.ReadU8();
    if (binaryType > static_cast<uint8_t>(ENrbfBinaryType::PrimitiveArray)) throw NrbfUnusual{};
    type.binaryType = static_cast<ENrbfBinaryType>(binaryType);
  }
  // The stream holds all the binary types first and the extra data of those that need it
  // afterwards, hence the second pass.
  for (NrbfMemberType& type : info.memberTypes) {
    switch (type.binaryType) {
      case ENrbfBinaryType::Primitive:
      case ENrbfBinaryType::PrimitiveArray: type.primitive = static_cast<ENrbfPrimitive>(in_.ReadU8()); break;
      case ENrbfBinaryType::SystemClass: type.className = std::string(ReadText()); break;
      case ENrbfBinaryType::Class:
        type.className = std::string(ReadText());
        type.libraryName = LibraryName(in_.ReadI32());
        break;
      default: break;
    }
  }
  if (record == ENrbfRecord::ClassWithMembersAndTypes) LibraryName(in_.ReadI32());
  Check();
  for (const KnownClass& known : classes_) {
    if (known.info->className != info.className) continue;
    // The first entry with the class name settles it: the members must agree in name, type and
    // order, since the subclass reads them by position.
    if (known.info->memberNames != info.memberNames || known.info->memberTypes != info.memberTypes) {
      throw NrbfUnusual{};
    }
    return known.layout;
  }
  throw NrbfUnusual{};
}

void NrbfRecordStream::Object(int32_t id, int layout) {
  Entry& entry = At(id);
  Kind kind = entry.kind;
  if (entry.done || kind == kNoKind || kind == kTextKind || !Fits(kind, layout)) throw NrbfUnusual{};
  // Stored before ReadObject, whose references can grow entries_ and leave entry dangling; Finish
  // looks the id up again for the same reason.
  entry.layout = static_cast<int16_t>(layout);
  std::shared_ptr<void> record = ReadObject(id, kind, layout);
  Check();
  Finish(id, kind, std::move(record));
}

void NrbfRecordStream::ReadList(int32_t id, Kind itemsKind) {
  // fills_ is a deque because Want keeps the address of this element until the array arrives,
  // while further Lists are added.
  ListFill& fill = fills_.emplace_back();
  fill.target = SoleWaiter(id);
  if (SlotCode() != static_cast<uint8_t>(ENrbfRecord::MemberReference)) throw NrbfUnusual{};
  int32_t items = in_.ReadI32();
  Check();
  // The array must come later in the stream, as an unshared kind is refused once read; so the
  // size, read after this line, is set by the time FillOf uses it.
  Want(items, itemsKind, &fill);
  fill.size = Int();
  Int();  // _version
  if (fill.size < 0) throw NrbfUnusual{};
}

// The List that waits for the array `id` of `kind`, whose items must fit the array.
NrbfRecordStream::ListFill& NrbfRecordStream::FillOf(int32_t id, Kind kind, int32_t length) {
  const Entry& entry = At(id);
  if (entry.done || entry.kind != kind || length < 0) throw NrbfUnusual{};
  auto& fill = *static_cast<ListFill*>(SoleWaiter(id));
  // The array may be longer than the List, as with 3 items in a capacity of 4. The size must also
  // not exceed the bytes left, which bounds the vector made from it.
  if (fill.size > length || static_cast<size_t>(fill.size) > in_.Remaining()) throw NrbfUnusual{};
  return fill;
}

void NrbfRecordStream::BinaryArray() {
  int32_t id = in_.ReadI32();
  uint8_t shape = in_.ReadU8();
  int32_t rank = in_.ReadI32();
  int32_t length = in_.ReadI32();
  uint8_t binaryType = in_.ReadU8();
  Check();
  if (shape != static_cast<uint8_t>(ENrbfArrayShape::Single) || rank != 1 ||
      binaryType != static_cast<uint8_t>(ENrbfBinaryType::Class)) {
    throw NrbfUnusual{};
  }
  std::string_view element = ReadText();
  LibraryName(in_.ReadI32());
  Check();
  Kind kind = At(id).kind;
  ListFill& fill = FillOf(id, kind, length);
  // Counts the whole length, unused capacity included, over class and string arrays together: two
  // of 600000 elements exceed the default limit of 1048576.
  slots_ += static_cast<size_t>(length);
  if (slots_ > NrbfReader::Limits{}.maxArrayElements) throw NrbfUnusual{};
  ReadClassArray(kind, element, length, fill);
  Finish(id, kind, nullptr);
}

void NrbfRecordStream::PrimitiveArray() {
  int32_t id = in_.ReadI32();
  int32_t length = in_.ReadI32();
  uint8_t code = in_.ReadU8();
  Check();
  const Entry& entry = At(id);
  Kind kind = entry.kind;
  // Requires four bytes for each element, so 100 elements need 400 bytes left; the 64-bit product
  // cannot overflow.
  if (entry.done || kind == kNoKind || kind == kTextKind || length < 0 ||
      static_cast<uint64_t>(length) * 4 > in_.Remaining()) {
    throw NrbfUnusual{};
  }
  ReadPrimitiveArray(kind, static_cast<ENrbfPrimitive>(code), length, SoleWaiter(id));
  Check();
  Finish(id, kind, nullptr);
}

void NrbfRecordStream::TextArray() {
  int32_t id = in_.ReadI32();
  int32_t length = in_.ReadI32();
  Check();
  Kind kind = TextItemsKind();
  if (kind == kNoKind) throw NrbfUnusual{};
  ListFill& fill = FillOf(id, kind, length);
  slots_ += static_cast<size_t>(length);
  if (slots_ > NrbfReader::Limits{}.maxArrayElements) throw NrbfUnusual{};
  auto& target = *static_cast<std::optional<std::vector<std::optional<std::string>>>*>(fill.target);
  // The items start as nulls, so a run of nulls only has to move i forward.
  std::vector<std::optional<std::string>>& items = target.emplace(static_cast<size_t>(fill.size));
  for (int32_t i = 0; i < length;) {
    uint8_t code = SlotCode();
    if (code == static_cast<uint8_t>(ENrbfRecord::BinaryObjectString)) {
      int32_t text = in_.ReadI32();
      std::string_view value = ReadText();
      DefineText(text, value);
      // A string past the List's size is dropped, but its id stays defined for later references.
      if (i < fill.size) items[static_cast<size_t>(i)] = std::string(value);
      i++;
    } else if (code == static_cast<uint8_t>(ENrbfRecord::MemberReference)) {
      int32_t ref = in_.ReadI32();
      Check();
      const Entry& text = At(ref);
      if (text.kind != kTextKind || i >= fill.size) throw NrbfUnusual{};
      items[static_cast<size_t>(i)] = std::string(text.text);
      i++;
    } else {
      i += static_cast<int32_t>(NullRun(code, length - i));
    }
  }
  Finish(id, kind, nullptr);
}

std::optional<std::string> NrbfRecordStream::Text() {
  uint8_t code = SlotCode();
  switch (static_cast<ENrbfRecord>(code)) {
    case ENrbfRecord::ObjectNull: return std::nullopt;
    case ENrbfRecord::BinaryObjectString: {
      int32_t id = in_.ReadI32();
      std::string_view text = ReadText();
      DefineText(id, text);
      return std::string(text);
    }
    case ENrbfRecord::MemberReference: {
      int32_t id = in_.ReadI32();
      Check();
      const Entry& text = At(id);
      if (text.kind != kTextKind) throw NrbfUnusual{};
      return std::string(text.text);
    }
    default: throw NrbfUnusual{};
  }
}

// Null returns false without touching dest, so Record and List clear the field first. An object
// written inline is refused, and dest must not move while its object is still to come.
bool NrbfRecordStream::Ref(Kind kind, void* dest) {
  uint8_t code = SlotCode();
  if (code == static_cast<uint8_t>(ENrbfRecord::ObjectNull)) return false;
  if (code != static_cast<uint8_t>(ENrbfRecord::MemberReference)) throw NrbfUnusual{};
  int32_t id = in_.ReadI32();
  Check();
  Want(id, kind, dest);
  return true;
}

}  // namespace engine

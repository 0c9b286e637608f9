// SaveGraphWriter: the saved records written as the .NET object graph that the save files hold.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/PlayerStateList.h"
#include "core/SaveRecord.h"
#include "platform/serial/AddressTable.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfStreamWriter.h"
#include "platform/serial/NrbfValue.h"

namespace spacetd {

/// The game's save files name its classes without a namespace, all in one library of this name.
inline constexpr const char* kSaveLibrary = "SpaceTD, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// A class of the save library, as members and lists declare it.
engine::NrbfMemberType SaveClassType(const char* className);

/// The description the writer gives a class of "saves.bin" (a save class or one of its Lists), or
/// nullptr for any other name.
const engine::NrbfClassInfo* SaveClassDescription(std::string_view className);

/// Writes the records straight to MS-NRBF, in the layout NrbfWriter gives the same graph (so
/// .NET reads them back into its classes), without building the graph: a save list of two
/// hundred saves holds tens of thousands of objects. Each class lists its own fields in
/// declaration order, then the inherited ones. Lists become .NET generic lists. A record reached
/// twice (a colour shared by two turrets) becomes one object.
class SaveGraphWriter {
 public:
  /// The bytes of "saves.bin" holding the list.
  static std::vector<uint8_t> Write(const PlayerStateList& list);
  /// A text as the graphs built for other files (stats.bin) hold it: a string, or null.
  static engine::NrbfValue Text(const NullableString& text);

 private:
  using WriteFn = void (*)(SaveGraphWriter&, const void*, int32_t);
  // An object met and numbered but not written yet: .NET writes each after the one it is in.
  struct Pending {
    WriteFn write;
    const void* what;
    int32_t id;
  };

  SaveGraphWriter() = default;
  void Run(const PlayerStateList& list);

  template <class T, void (SaveGraphWriter::*Write)(const T&, int32_t)>
  static void Call(SaveGraphWriter& writer, const void* what, int32_t id) {
    (writer.*Write)(*static_cast<const T*>(what), id);
  }
  /// A reference to an object of its own, written later.
  template <class T, void (SaveGraphWriter::*Write)(const T&, int32_t)>
  void Later(const T& what);
  /// A reference to a record, written later the first time it is met.
  template <class T, void (SaveGraphWriter::*Write)(const T&, int32_t)>
  void Shared(const std::shared_ptr<T>& record);

  // [SECTION] Members
  void Int(int value) { stream_.Out().WriteI32(value); }
  void Float(float value) { stream_.Out().WriteF32(value); }
  void Bool(bool value) { stream_.Out().WriteBool(value); }
  template <class T>
  void List(const std::optional<std::vector<T>>& items);
  void Member(const PlayerStatePtr& state);
  void Member(const TurretStatePtr& turret);
  void Member(const SerializableColorPtr& color);
  void Member(const NotifierPtr& notifier);
  void Member(const DynSpawnerDataPtr& data);
  void Member(const CampaignStatePtr& state);
  void Member(const RoundScoresPtr& scores);
  void Member(const TaskStatePtr& task);
  /// A string, or null.
  void Member(const NullableString& text);
  void BaseMembers(const PlayerStateBase& state);

  // [SECTION] Objects
  void WriteRoot(const PlayerStateList& list, int32_t id);
  template <class T>
  void WriteList(const std::vector<T>& items, int32_t id);
  template <class T>
  void WriteItems(const std::vector<T>& items, int32_t id);
  void WriteState(const PlayerState& state, int32_t id);
  void WriteTurret(const TurretState& turret, int32_t id);
  void WriteColor(const SerializableColor& color, int32_t id);
  void WriteColorStore(const SerializableColor& color, int32_t id);
  void WriteNotifier(const Notifier& notifier, int32_t id);
  void WriteSpawnerData(const DynSpawnerData& data, int32_t id);
  void WriteCampaign(const CampaignState& state, int32_t id);
  void WriteScores(const RoundScores& scores, int32_t id);
  void WriteTask(const TaskState& task, int32_t id);

  engine::NrbfStreamWriter stream_;
  // The id of every record numbered so far.
  engine::AddressTable<int32_t> ids_;
  std::vector<Pending> pending_;
};

}  // namespace spacetd

// SaveGraphReader: the saved records back from the .NET object graph of a save file.
#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/CampaignState.h"
#include "core/DynSpawnerData.h"
#include "core/Notifier.h"
#include "core/PlayerState.h"
#include "core/PlayerStateBase.h"
#include "frontend/PlayerStateList.h"
#include "core/SerializableColor.h"
#include "core/TaskState.h"
#include "core/TurretState.h"
#include "platform/serial/AddressTable.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfValue.h"

namespace spacetd {

/// Takes only the save classes, by name, from any library (a file of another build of the game
/// names its library differently). Every member a class has must be there with its exact type;
/// members we do not know are ignored. Anything else throws engine::NrbfError naming the place.
/// An object reached twice becomes one shared record, so one reader serves one file.
class SaveGraphReader {
 public:
  /// A save list; missing saves (null entries) are left out.
  PlayerStateList List(const engine::NrbfValue& root);
  PlayerStatePtr State(const engine::NrbfObjectPtr& object);
  /// The twelve fields every save has, for the records that derive from PlayerStateBase.
  static void ReadBaseMembers(const engine::NrbfObject& object, PlayerStateBase& state);
  /// One object's members as a mapping reads them, by name (defined with the reader).
  class Members;
  /// A TurretState, or a TurretState2 when the object is one.
  TurretStatePtr Turret(const engine::NrbfObjectPtr& object);
  RecordList<TurretState> TurretList(const engine::NrbfObject& owner, std::string_view member);
  SerializableColorPtr Color(const engine::NrbfObjectPtr& object);
  NotifierPtr Notifier(const engine::NrbfObjectPtr& object);
  DynSpawnerDataPtr SpawnerData(const engine::NrbfObjectPtr& object);
  CampaignStatePtr Campaign(const engine::NrbfObjectPtr& object);
  RoundScoresPtr Scores(const engine::NrbfObjectPtr& object);
  TaskStatePtr Task(const engine::NrbfObjectPtr& object);
  /// A List<string> member; null reads as nullopt.
  static std::optional<std::vector<NullableString>> TextList(const engine::NrbfObject& owner, std::string_view member);

 private:
  template <class T, class Build>
  std::shared_ptr<T> Once(const engine::NrbfObjectPtr& object, std::initializer_list<std::string_view> classNames,
                          Build build);
  template <class T, class Map>
  RecordList<T> ListOf(Members& owner, std::string_view member, Map map);
  RecordList<TurretState> TurretList(Members& owner, std::string_view member);
  static void ReadBaseMembers(Members& members, PlayerStateBase& state);
  /// Where the members a mapping asks for sat in the last instance of each class description.
  std::vector<int>& Positions(const engine::NrbfObject& object);

  engine::AddressTable<std::shared_ptr<void>> read_;
  // By class description; a map, since mappings nest and hold on to their entry.
  std::unordered_map<const void*, std::vector<int>> positions_;
};

}  // namespace spacetd

// SaveGraphWriter: the saved records as the .NET object graph that the save files hold.
#pragma once
#include <memory>
#include <string>

#include "frontend/CampaignState.h"
#include "frontend/DynSpawnerData.h"
#include "frontend/Notifier.h"
#include "frontend/PlayerState.h"
#include "frontend/PlayerStateBase.h"
#include "frontend/PlayerStateList.h"
#include "frontend/SerializableColor.h"
#include "frontend/TaskState.h"
#include "frontend/TurretState.h"
#include "platform/serial/AddressTable.h"
#include "platform/serial/NrbfMemberType.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfValue.h"

namespace spacetd {

/// The game's save files name its classes without a namespace, all in one library of this name.
inline constexpr const char* kSaveLibrary = "SpaceTD, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// A class of the save library, as members and lists declare it.
engine::NrbfMemberType SaveClassType(const char* className);

/// Each class lists its own fields in declaration order, then the inherited ones. Lists become
/// .NET generic lists. A record reached twice (a colour shared by two turrets) becomes one object,
/// so one writer serves one file.
class SaveGraphWriter {
 public:
  engine::NrbfValue List(const PlayerStateList& list);
  engine::NrbfValue State(const PlayerStatePtr& state);
  /// The twelve fields every save has, for the records that derive from PlayerStateBase.
  void AddBaseMembers(engine::NrbfObject& object, const PlayerStateBase& state);
  /// A TurretState, or a TurretState2 when it is one.
  engine::NrbfValue Turret(const TurretStatePtr& turret);
  engine::NrbfValue TurretList(const RecordList<TurretState>& turrets, const char* elementClass = "TurretState");
  engine::NrbfValue Color(const SerializableColorPtr& color);
  engine::NrbfValue Notifier(const NotifierPtr& notifier);
  engine::NrbfValue SpawnerData(const DynSpawnerDataPtr& data);
  engine::NrbfValue Campaign(const CampaignStatePtr& state);
  engine::NrbfValue Scores(const RoundScoresPtr& scores);
  engine::NrbfValue Task(const TaskStatePtr& task);
  static engine::NrbfValue Text(const NullableString& text);

 private:
  template <class T, class Build>
  engine::NrbfValue Once(const std::shared_ptr<T>& record, Build build);
  template <class T, class Map>
  engine::NrbfValue ListOf(const RecordList<T>& records, const char* elementClass, Map map);

  engine::AddressTable<engine::NrbfObjectPtr> written_;
};

}  // namespace spacetd

// PlayerStateBase: what every save game holds, in the first campaign, survival and the second campaign.
#pragma once
#include "core/SaveRecord.h"

namespace spacetd {

class PlayerStateBase {
 public:
  PlayerStateBase(const PlayerStateBase&) = default;
  PlayerStateBase& operator=(const PlayerStateBase&) = default;
  virtual ~PlayerStateBase() = default;

  /// The save's name: typed by the player, or "Before start" / "After finish" for an autosave.
  NullableString name;
  NullableString nickName;
  /// Local time of saving, "yyyy-MM-dd HH:mm:ss"; also the sort key.
  NullableString dateTime;
  int credits = 0;
  int crystals = 0;
  int scores = 0;
  /// First-campaign level index, from 0.
  int level = 0;
  /// Round index within the level, from 0.
  int round = 0;
  /// The version under which this player's game was started.
  NullableString firstVersion;
  /// The version that wrote the save.
  NullableString currentVersion;
  bool autoSave = false;
  /// An autosave taken after the round's results: loading it continues with the next round.
  bool roundFinished = false;

 protected:
  PlayerStateBase() = default;
};

}  // namespace spacetd

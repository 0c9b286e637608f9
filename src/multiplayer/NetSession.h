// NetSession: the game's one connection to the room service, shared by the menu's lobby and the
// match scene. It lives for the whole run, is pumped once a frame by an object that survives scene
// loads, and carries out the room master's synchronised scene loads on every peer.
#pragma once
#include <memory>
#include <string>

#include "platform/net/NetClient.h"
#include "platform/net/RegionTable.h"

namespace spacetd {

class NetSession {
 public:
  /// The client, made on first use with the region table and the game version.
  static engine::NetClient& Client();
  /// The client when one was made, else null.
  static engine::NetClient* Existing();
  /// Makes sure the client is pumped every frame (by an object kept across scene loads).
  static void EnsurePump();

  /// When on, a scene load of the room's master (OnLevelLoad) is followed here: incoming traffic
  /// waits while the scene loads, and the network loading screen shows.
  static void SetAutomaticallySyncScene(bool on);
  static bool AutomaticallySyncScene();

  /// The region table: the file named by $SPACETD_REGIONS, else the asset Multiplayer/Regions.txt.
  /// A table that does not read gives an empty one (and a log line): the menu then goes offline.
  static engine::RegionTable LoadRegionTable();

  /// Forgets the client (a new run, in tests).
  static void Reset();
};

}  // namespace spacetd

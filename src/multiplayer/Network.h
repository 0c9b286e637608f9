// Network: the game's one room client for the whole run, shared by the menu's lobby and the match
// scene. It is pumped once a frame by the loop and carries out the room master's synchronised
// scene loads on every peer.
#pragma once
#include "platform/net/NetClient.h"
#include "platform/net/RegionTable.h"

namespace spacetd {

class Network {
 public:
  /// The run's client, created on first use with the region table.
  static engine::NetClient& Client();
  static bool HasClient();
  /// Drops the client (tests); the next Client() makes a new one.
  static void ResetClient();

  /// The room service's regions: the file named by $SPACETD_REGIONS, else the asset
  /// Multiplayer/Regions.txt (one "code host:port" a line). A table that does not read gives an
  /// empty one (and a log line), and the menu then plays offline.
  static engine::RegionTable LoadRegions();
};

}  // namespace spacetd

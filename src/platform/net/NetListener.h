// The room client's callbacks. Override what you need; NetClient::Service() delivers them.
#pragma once

#include <string>
#include <vector>

#include "platform/net/NetTypes.h"

namespace engine {

/// Every callback runs inside NetClient::Service(), except where the local call says "at once":
/// Instantiate, Destroy, DestroyAllLocal, LoadLevel and calls to All (or to the master client by
/// the master) deliver their own callbacks inside the call. Listeners may call the client from a
/// callback, and may add or remove listeners.
class NetListener {
 public:
  virtual ~NetListener() = default;

  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(EDisconnectCause /*cause*/) {}

  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  /// The rooms that changed (all of them after joining the lobby); removed ones have `removed` set.
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*changed*/) {}

  /// Before OnJoinedRoom, when this client created the room.
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
  /// The room is in CurrentRoom(); a rejoin ends here too. The cached instantiations and calls follow.
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}

  /// A new player, or an inactive one that came back (same actor number).
  virtual void OnPlayerEnteredRoom(const NetPlayer& /*player*/) {}
  /// `player.isInactive`: dropped, and may come back within the room's player time-to-live.
  virtual void OnPlayerLeftRoom(const NetPlayer& /*player*/) {}
  virtual void OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {}
  /// The changed keys with their new values; a Null value means the key was removed.
  virtual void OnRoomPropertiesUpdate(const NetProperties& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const NetPlayer& /*player*/, const NetProperties& /*changed*/) {}

  virtual void OnInstantiate(const NetViewInfo& /*view*/) {}
  virtual void OnDestroy(int /*viewId*/) {}
  virtual void OnRpc(const NetRpcCall& /*call*/) {}
  /// A state update from the client that controls the view; updates that were written before
  /// control passed on (or forged) are dropped and counted in NetClient::Stats().
  virtual void OnStream(const NetStreamMessage& /*message*/) {}
  /// The client controlling the view changed: its owner dropped or came back, or the master
  /// changed (for room objects and objects whose owner is away). Raised on every peer, after
  /// the player or master callback that caused it; a stream writer runs only while
  /// IsMine(viewId), so one set on every peer follows control by itself.
  virtual void OnOwnerChanged(int /*viewId*/, int /*newOwner*/, int /*previousOwner*/) {}
  /// The server refused one of this client's requests; what this client already did itself for
  /// it (a call to All ran here at once) can be undone or resynced.
  virtual void OnRequestRefused(const NetRefusal& /*refusal*/) {}
  /// The master loaded scene `levelIndex`; also right after OnJoinedRoom when the room has one.
  virtual void OnLevelLoad(int /*levelIndex*/) {}
};

}  // namespace engine

// Plain data of the room client: poses, targets, causes, error codes, rooms, players and views.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetValue.h"

namespace engine {

struct NetVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct NetQuat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

/// Who runs a remote call. All runs on the caller at once (inside Rpc) and on every other peer;
/// the Buffered forms are also kept by the server and replayed to players who join later.
enum class ERpcTarget : uint8_t {
  All = 0,
  Others = 1,
  MasterClient = 2,
  AllBuffered = 3,
  OthersBuffered = 4,
};

/// How one view's observed-state stream travels. Reliable messages all arrive, in order, on the
/// same channel as calls and instantiations; unreliable sequenced ones may be lost, and one older
/// than a message already delivered for that view is dropped.
enum class EStreamDelivery : uint8_t {
  Reliable = 0,
  UnreliableSequenced = 1,
};

enum class EDisconnectCause : uint8_t {
  None = 0,
  /// The server could not be reached (unknown host, no answer, no reply to the greeting).
  ExceptionOnConnect,
  /// A local failure while connected (the transport refused to send).
  Exception,
  /// The server dropped this client because it went silent.
  ServerTimeout,
  /// This client heard nothing from the server within the time-out.
  ClientTimeout,
  /// The server closed the connection (shutdown).
  DisconnectByServer,
  /// The server's rules closed the connection (flooding, malformed traffic, replaced by a rejoin).
  DisconnectByServerLogic,
  /// Disconnect() was called.
  DisconnectByClientLogic,
  /// The server has no free connection slot.
  MaxUsersReached,
  /// The server speaks another wire protocol revision.
  ProtocolMismatch,
  /// The region code is not in the region table.
  InvalidRegion,
};

/// The cause's name, e.g. "ClientTimeout".
const char* ToString(EDisconnectCause cause);

enum class ENetClientState : uint8_t {
  Disconnected,
  PingingRegions,
  Connecting,
  ConnectedToMaster,
  JoiningRoom,
  InRoom,
  LeavingRoom,
};

/// Codes given to OnJoinRoomFailed and OnCreateRoomFailed.
namespace NetError {
inline constexpr int32_t RejoinNotPossible = 32748;  ///< no inactive actor with that number and key
inline constexpr int32_t MaxUsersReached = 32757;    ///< the server's user limit is reached
inline constexpr int32_t RoomNotFound = 32758;
inline constexpr int32_t RoomClosed = 32764;
inline constexpr int32_t RoomFull = 32765;
inline constexpr int32_t RoomNameTaken = 32766;
inline constexpr int32_t InvalidRequest = -2;  ///< the server refused the request's contents
}  // namespace NetError

/// View ids: actor * PerActor + serial for a player's objects; serials of actor 0 belong to the
/// room (scene views 1..MaxSceneView exist on every peer without instantiation, room objects above).
namespace NetViewId {
inline constexpr int32_t PerActor = 1'000'000;
inline constexpr int32_t MaxSceneView = 999;
inline constexpr int32_t CreatorOf(int32_t viewId) { return viewId / PerActor; }
inline constexpr bool IsRoomView(int32_t viewId) { return viewId > 0 && viewId < PerActor; }
inline constexpr bool IsSceneView(int32_t viewId) { return viewId > 0 && viewId <= MaxSceneView; }
}  // namespace NetViewId

struct RoomOptions {
  /// Empty: the server names the room.
  std::string name;
  /// 0: the server's limit.
  uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  NetProperties customProperties;
  /// Keys of customProperties shown in the lobby's room list.
  std::vector<std::string> lobbyProperties;
  /// Room property keys only the master client may write.
  std::vector<std::string> masterOnlyProperties;
  /// Remote call methods only the master client may make; the server drops them from anyone else.
  std::vector<std::string> masterOnlyMethods;
  /// Remote call methods only the client controlling the call's view may make (its owner, or the
  /// master for room objects and a dropped owner's); the server drops them from anyone else.
  std::vector<std::string> ownerOnlyMethods;
  /// How long a dropped player keeps its place, objects and buffered calls (0: leaves at once).
  uint32_t playerTtlMs = 0;
  /// How long a room with no players at all (active or inactive) lives on.
  uint32_t emptyRoomTtlMs = 0;
  /// A player who leaves for good takes its objects and buffered calls with it.
  bool cleanupCacheOnLeave = true;
};

/// One room in the lobby list. `playerCount` counts the places taken, inactive players included.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  /// The room is gone from the list (closed down, hidden or removed).
  bool removed = false;
  /// The room's lobby-listed properties.
  NetProperties properties;
};

struct NetPlayer {
  int actorNumber = 0;
  std::string nickName;
  NetProperties properties;
  /// Dropped but within its time-to-live: may rejoin as the same actor.
  bool isInactive = false;
  bool isMaster = false;
  bool isLocal = false;
};

struct NetRoom {
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  NetProperties properties;
  std::vector<std::string> lobbyProperties;
  std::vector<std::string> masterOnlyProperties;
  uint32_t playerTtlMs = 0;
  uint32_t emptyRoomTtlMs = 0;
  bool cleanupCacheOnLeave = true;
  int masterActor = 0;
  /// The scene index the master loaded with LoadLevel, or -1.
  int levelIndex = -1;
  /// By actor number, active and inactive.
  std::map<int, NetPlayer> players;

  const NetPlayer* Player(int actorNumber) const {
    auto it = players.find(actorNumber);
    return it == players.end() ? nullptr : &it->second;
  }
  int ActivePlayerCount() const {
    int count = 0;
    for (const auto& [actor, player] : players) count += player.isInactive ? 0 : 1;
    return count;
  }
};

/// A network object as instantiated on every peer.
struct NetViewInfo {
  int viewId = 0;
  /// The actor that instantiated it; 0 for a room object (controlled by the master client).
  int creatorActor = 0;
  std::string templateName;
  NetVec3 position;
  NetQuat rotation;
  uint8_t group = 0;
  std::vector<NetValue> data;
  /// Server time of the instantiation.
  double serverTime = 0.0;

  bool IsRoomObject() const { return creatorActor == 0; }
};

struct NetRpcCall {
  int viewId = 0;
  std::string method;
  /// Stamped by the server; 0 never reaches the game online.
  int senderActor = 0;
  std::vector<NetValue> args;
  /// Server time when the server took the call.
  double serverTime = 0.0;
};

/// A request of this client that the server's rules refused (not the owner, not the master, a
/// limit reached); what the client already did itself for it can be undone.
struct NetRefusal {
  /// "call", "instantiate", "destroy", "room properties", "player properties", "room flags",
  /// "clear calls" or "load level".
  std::string request;
  int viewId = 0;
  /// The method of a refused call, and the arguments it was made with.
  std::string method;
  std::vector<NetValue> args;
};

/// Only the client controlling the view at the time reaches the game (see NetListener::OnStream).
struct NetStreamMessage {
  int viewId = 0;
  int senderActor = 0;
  /// Server time when the owner wrote the message.
  double sendTime = 0.0;
  std::span<const uint8_t> bytes;
};

struct RegionPing {
  std::string code;
  /// Average round trip in ms, or -1 when the region did not answer.
  int pingMs = -1;
};

}  // namespace engine

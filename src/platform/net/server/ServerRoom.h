// One room on the server: its actors, properties, live views, event cache and time-to-live.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/net/WireProtocol.h"
#include "platform/net/server/ServerContext.h"

namespace engine::netserver {

/// Every request handler takes the sender's actor number as the server knows it and returns
/// false when the room's rules refuse the request (nothing is changed or sent then).
class ServerRoom {
 public:
  ServerRoom(ServerContext& context, std::string version, std::string name, uint8_t epoch,
             const wire::CreateRoomMsg& options, std::string creatorHost = {});

  /// Whether the options' properties and keys fit the server's limits.
  static bool ValidOptions(const wire::CreateRoomMsg& options, const RoomServerSettings& settings);
  /// Whether a player's initial properties fit the limits.
  static bool ValidPlayerProps(const wire::RawProps& props, const RoomServerSettings& settings);

  const std::string& Name() const { return name_; }
  const std::string& Version() const { return version_; }
  int PlacesTaken() const { return static_cast<int>(actors_.size()); }
  /// The address (without port) of the connection that created the room.
  const std::string& CreatorHost() const { return creatorHost_; }
  /// Inactive places kept for players who came from `host`.
  int KeptPlacesOf(const std::string& host) const;
  /// Adds this room's kept places to `byHost`, by the address they came from.
  void CountKeptPlaces(std::map<std::string, int>& byHost) const;
  size_t CacheBytes() const { return cacheBytes_; }
  /// Buffered bytes and events one player may hold in the cache: its share of the room's. The
  /// room holds one share more, for the calls of players who left for good.
  size_t CacheShareBytes() const;
  size_t CacheShareEvents() const;
  /// Bytes of the listed properties, what the lobby list carries for the room.
  size_t ListedBytes() const;

  // [SECTION] Membership
  /// 0 if a new player may join, else the failure code.
  int32_t CheckJoin() const;
  /// Adds a new actor on `peer`, sends it the room and the cache, tells the others. Returns its number.
  int32_t AddPlayer(uint32_t peer, std::string nickName, const wire::RawProps& props, bool created,
                    std::string host = {});
  /// 0 if `actor` may come back with `key`, else the failure code.
  int32_t CheckRejoin(int32_t actor, uint64_t key) const;
  /// The actor's connection, 0 while it is inactive or unknown.
  uint32_t PeerOf(int32_t actor) const;
  /// Brings an inactive actor back on `peer`, with the full cache.
  void Rejoin(uint32_t peer, int32_t actor, std::string host = {});
  /// The actor leaves. It stays inactive if `keepPlace` and the room keeps dropped players.
  void Leave(int32_t actor, bool keepPlace);
  /// Makes the actor inactive whatever the room's time-to-live (its connection is being replaced).
  void Deactivate(int32_t actor);

  // [SECTION] Requests
  bool SetRoomProps(int32_t actor, const wire::RawProps& props);
  bool SetPlayerProps(int32_t actor, const wire::RawProps& props);
  bool SetFlags(int32_t actor, uint8_t mask, uint8_t flags);
  bool Instantiate(int32_t actor, const wire::InstantiateReqMsg& request);
  bool Destroy(int32_t actor, int32_t viewId);
  bool Rpc(int32_t actor, const wire::RpcReqMsg& request);
  bool ClearRpcs(int32_t actor, int32_t viewId);
  /// `delivery` is how the stream came and how it goes on.
  bool Stream(int32_t actor, const wire::StreamReqMsg& request, ETransportDelivery delivery);
  bool LoadLevel(int32_t actor, int32_t levelIndex);

  // [SECTION] Time and lobby
  /// Players inactive past their time-to-live leave for good.
  void Tick(double now);
  /// No players at all for the empty-room time-to-live (a short one while nobody but the room's
  /// maker has ever joined).
  bool ShouldClose(double now) const;
  /// When Tick or ShouldClose can next have something to do (infinity while every player is
  /// active). Only membership changes bring it forward.
  double NextDeadline() const;
  bool Listed() const { return visible_; }
  /// How long the room lives once empty.
  uint32_t EmptyTtlMs() const;
  wire::RoomListEntry ListEntry() const;
  /// Whether the lobby's view of the room changed since the last call.
  bool TakeLobbyDirty();
  /// Set by the server while the room is in its members' lobby lists.
  bool shownInLobby = false;

 private:
  struct Actor {
    int32_t number = 0;
    std::string nickName;
    wire::RawProps props;
    uint32_t peer = 0;
    double inactiveSince = 0.0;
    uint64_t rejoinKey = 0;
    uint32_t nextViewSerial = 1;
    std::string host;
    /// What this player's buffered calls and objects take of the cache.
    size_t cacheBytes = 0;
    size_t cacheEvents = 0;
  };
  struct StreamState {
    int32_t lastSender = 0;
    uint32_t lastSequence = 0;
    uint32_t outSequence = 0;
  };
  struct CachedEvent {
    int32_t viewId = 0;
    int32_t sender = 0;
    bool isInstantiate = false;
    /// A call of a player who left for good, kept on an object that stays (counted in the
    /// room's own share).
    bool leftBehind = false;
    std::vector<uint8_t> packet;
  };

  wire::PlayerWire WireOf(const Actor& actor) const;
  void SendJoined(const Actor& actor, bool created);
  void RemoveForGood(int32_t actor);
  void MakeInactive(Actor& actor);
  void CleanUpActor(int32_t actor);
  void ChooseMaster();
  /// The next actor number while numbers last; after that the lowest one that is free and names
  /// no live object, so a room that many players passed through still takes new ones.
  int32_t FreeActorNumber() const;
  /// Who may stream, destroy and clear calls for the view: its creator while that player is in
  /// the room (active or not), else the master client.
  int32_t ControllerOf(int32_t viewId) const;
  bool ViewExists(int32_t viewId) const;
  bool CacheAdd(int32_t viewId, int32_t sender, bool isInstantiate, std::vector<uint8_t> packet);
  template <class Pred>
  void CacheRemove(Pred pred);
  void RemoveView(int32_t viewId);

  std::vector<uint32_t> ActivePeers(int32_t except = 0) const;
  void SendToAll(std::span<const uint8_t> packet, int32_t except = 0,
                 ETransportDelivery delivery = ETransportDelivery::Reliable);
  bool IsMasterOnly(const std::string& key) const;
  bool IsLobbyKey(const std::string& key) const;

  ServerContext& context_;
  std::string version_;
  std::string name_;
  std::string creatorHost_;
  uint8_t epoch_ = 0;
  int maxPlayers_ = 0;
  bool open_ = true;
  bool visible_ = true;
  bool cleanup_ = true;
  uint32_t playerTtlMs_ = 0;
  uint32_t emptyRoomTtlMs_ = 0;
  wire::RawProps props_;
  std::vector<std::string> lobbyKeys_;
  std::vector<std::string> masterOnlyKeys_;
  std::vector<std::string> masterOnlyMethods_;
  std::vector<std::string> ownerOnlyMethods_;
  int32_t levelIndex_ = -1;

  std::map<int32_t, Actor> actors_;
  int32_t nextActor_ = 1;
  int32_t master_ = 0;
  double emptySince_ = 0.0;
  /// Somebody other than the maker has joined once.
  bool joinedByOthers_ = false;
  bool lobbyDirty_ = true;

  /// Live instantiated views and their creators; scene views are never listed.
  std::map<int32_t, int32_t> views_;
  std::map<int32_t, StreamState> streams_;
  uint32_t nextRoomViewSerial_ = NetViewId::MaxSceneView + 1;
  std::vector<CachedEvent> cache_;
  size_t cacheBytes_ = 0;
  size_t leftBehindBytes_ = 0;
  size_t leftBehindEvents_ = 0;
};

}  // namespace engine::netserver

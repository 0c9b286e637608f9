// The room client: connection, lobby, rooms, players, network objects, calls, streams, time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NetCustomTypes.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetValue.h"
#include "platform/net/RegionTable.h"

namespace engine {

struct NetClientSettings {
  /// Clients of different versions never see each other's lobby or rooms.
  std::string gameVersion = "8";
  RegionTable regions;
  std::string nickName;
  /// Stream messages per second for every view with a writer.
  int sendRate = 10;
  /// ExceptionOnConnect when the server has not greeted within this.
  uint32_t connectTimeoutMs = 5000;
  /// ClientTimeout when nothing came from the server within this.
  uint32_t disconnectTimeoutMs = 10000;
  /// How long ConnectToBestRegion waits for the regions' answers, and how many pings each gets.
  uint32_t regionPingTimeoutMs = 2000;
  int regionPingSamples = 3;
  /// Seconds between server-time pings once synchronised.
  double timePingSeconds = 1.0;
  /// Monotonic seconds; default: the steady clock.
  std::function<double()> clock;
  /// One line per call; default: standard error.
  std::function<void(const std::string&)> log;
};

struct NetClientStats {
  /// Packets from the server that did not parse, or carried an unknown custom type.
  uint64_t droppedPackets = 0;
  /// Unreliable stream messages older than one already delivered for their view.
  uint64_t staleStreams = 0;
  /// Stream messages from a client that does not control their view (as this client sees it).
  uint64_t foreignStreams = 0;
};

/// Pumped from the game's main thread with Service() once a frame; it starts no threads.
/// Requests return false when they cannot be made in the current state (nothing is sent then);
/// their outcome arrives as callbacks.
class NetClient {
 public:
  /// Fills `out` with the view's state; return false to send nothing this time.
  using StreamWriter = std::function<bool(std::vector<uint8_t>& out)>;

  explicit NetClient(NetClientSettings settings = {});
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  void AddListener(NetListener* listener);
  void RemoveListener(NetListener* listener);
  /// Receives, delivers callbacks, sends streams and time pings.
  void Service();

  // [SECTION] Connection
  /// Connects to the region's master server (the code is cut at '/'). False for an unknown code.
  bool ConnectToRegion(std::string_view code);
  /// Pings every region, then connects to the one with the lowest round trip.
  bool ConnectToBestRegion();
  bool ConnectToAddress(const std::string& host, uint16_t port);
  /// Ends the connection (or offline mode); OnDisconnected(DisconnectByClientLogic) follows.
  void Disconnect();
  /// Offline: OnConnectedToMaster follows at once, rooms are local, this player is the master,
  /// calls and instantiations run locally, ServerTime is local. Only while disconnected (or
  /// offline, to leave it).
  bool SetOfflineMode(bool offline);
  bool OfflineMode() const;
  ENetClientState State() const;
  /// On the master server or in a room, ready for requests.
  bool IsConnectedAndReady() const;
  const std::string& CurrentRegion() const;
  /// The last ConnectToBestRegion's or PingRegions' results.
  const std::vector<RegionPing>& RegionPings() const;
  /// Measures every region's round trip again while this client stays connected (on connections
  /// of its own); RegionPings() holds the new results once PingingRegions() is false. False when
  /// not connected, offline, without regions, or while a measurement runs.
  bool PingRegions();
  bool PingingRegions() const;
  /// Used for the next room joined.
  void SetNickName(std::string nickName);
  const std::string& NickName() const;
  const std::string& GameVersion() const;

  // [SECTION] Lobby
  bool JoinLobby();
  bool LeaveLobby();
  bool InLobby() const;
  /// The rooms listed in the lobby, by name.
  const std::vector<RoomInfo>& RoomList() const;

  // [SECTION] Rooms
  bool CreateRoom(const RoomOptions& options);
  bool JoinRoom(std::string_view name);
  /// `becomeInactive`: keep the place for the room's player time-to-live, for a later rejoin.
  bool LeaveRoom(bool becomeInactive = false);
  /// After a drop: reconnects to the same server and rejoins the last room as the same actor.
  /// False if there is nothing to rejoin or the client is not disconnected. Ends in
  /// OnJoinedRoom (then the full cache, own objects included), OnJoinRoomFailed or OnDisconnected.
  bool ReconnectAndRejoin();
  bool InRoom() const;
  /// The joined room, or nullptr.
  const NetRoom* CurrentRoom() const;
  /// This player: in a room its entry there, else its nickname and properties for the next room.
  const NetPlayer& LocalPlayer() const;
  int LocalActorNumber() const;
  bool IsMasterClient() const;
  /// The server applies and broadcasts; OnRoomPropertiesUpdate follows on every peer, this one
  /// included. A Null value removes the key. False for a master-only key when not the master.
  bool SetRoomProperties(const NetProperties& properties);
  /// This player's properties; outside a room they are kept for the next room.
  bool SetPlayerProperties(const NetProperties& properties);
  /// Master client only.
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);

  // [SECTION] Network objects
  /// Creates a view owned by this player on every peer (OnInstantiate here at once). Returns
  /// its view id, or 0 when not in a room or the data cannot be sent.
  int Instantiate(std::string_view templateName, NetVec3 position, NetQuat rotation, uint8_t group = 0,
                  const std::vector<NetValue>& data = {});
  /// A view owned by the room, controlled by whoever is master. Master client only.
  int InstantiateRoomObject(std::string_view templateName, NetVec3 position, NetQuat rotation, uint8_t group = 0,
                            const std::vector<NetValue>& data = {});
  /// Destroys a view on every peer (OnDestroy here at once). Its owner or the master only.
  bool Destroy(int viewId);
  /// Forgets every view on this client only (OnDestroy for each); nothing is sent.
  void DestroyAllLocal();
  const NetViewInfo* FindView(int viewId) const;
  /// The actor whose client controls the view now (the master for room views and orphans).
  int OwnerOf(int viewId) const;
  bool IsMine(int viewId) const;

  // [SECTION] Remote calls
  /// Calls `method` on the view. Calls and instantiations share one ordered channel, so a call
  /// made right after Instantiate arrives after the view. The view must exist on the server
  /// (instantiated, or a scene view id 1..999).
  bool Rpc(int viewId, std::string_view method, ERpcTarget target, const std::vector<NetValue>& args = {});
  /// Drops the view's buffered calls from the server (late joiners will not get them).
  bool ClearBufferedRpcs(int viewId);

  // [SECTION] Streams
  /// The writer is asked SendRate() times a second while this client controls the view (set it
  /// on every peer and it follows control). A Reliable stream is never dropped on the way, so
  /// what must arrive once (a list whose ids come once) can travel there.
  void SetStreamWriter(int viewId, EStreamDelivery delivery, StreamWriter writer);
  void ClearStreamWriter(int viewId);
  void SetSendRate(int perSecond);
  int SendRate() const;

  // [SECTION] Scenes
  /// The master loads scene `levelIndex` (OnLevelLoad here at once); every member follows and
  /// late joiners get it on join.
  bool LoadLevel(int levelIndex);
  /// Paused: packets wait (in order) until resumed. Pause while a scene loads, so calls and
  /// instantiations arrive after the scene's objects exist.
  void SetMessageQueueRunning(bool running);
  bool IsMessageQueueRunning() const;

  // [SECTION] Time and types
  /// Seconds, shared by every peer of the server (near 0 when the server started).
  double ServerTime() const;
  /// Milliseconds.
  int RoundTripTime() const;
  /// Registers a custom type for values (see NetCustomTypes).
  template <class T>
  bool RegisterCustomType(uint8_t code, NetCustomTypes::Serialise<T> write, NetCustomTypes::Deserialise<T> read) {
    return CustomTypes().Register<T>(code, std::move(write), std::move(read));
  }
  NetCustomTypes& CustomTypes();
  /// Values packed as they travel (for stream payloads); nullopt if one cannot be sent.
  std::optional<std::vector<uint8_t>> EncodeValues(const std::vector<NetValue>& values) const;
  std::optional<std::vector<NetValue>> DecodeValues(std::span<const uint8_t> bytes) const;

  const NetClientStats& Stats() const;
  /// Drops the link without telling the server, as a dead network would (for tests and drills).
  void SimulateConnectionLoss();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

// A room server and clients in one process on loopback, pumped together, with recording listeners.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/NetClient.h"
#include "platform/net/NetTransport.h"
#include "platform/net/WireProtocol.h"
#include "platform/net/server/LocalRoomDirectory.h"
#include "platform/net/server/RoomServer.h"

namespace engine::nettest {

/// Logs go nowhere unless SPACETD_NET_LOG is set, so failing runs can be read with the traffic.
inline std::function<void(const std::string&)> TestLog(const std::string& who) {
  // The variable is looked up when the logger is made, so setting it later changes nothing for
  // loggers already handed out. Both branches return a callable function, so callers need no null
  // check.
  if (!std::getenv("SPACETD_NET_LOG")) return [](const std::string&) {};
  // `who` is captured by value because the logger outlives this call. std::endl flushes each line,
  // so the traffic just before a crash is still printed.
  return [who](const std::string& line) { std::cerr << "[" << who << "] " << line << std::endl; };
}

/// Records every callback, in order, as text in `events` and as data in the typed lists.
struct Recorder : NetListener {
  // OnStream copies the payload into `bytes`, so a test may read it long after the callback has
  // returned.
  struct Stream {
    int viewId = 0;
    int sender = 0;
    double sendTime = 0.0;
    std::vector<uint8_t> bytes;
    /// How many events were recorded before it, to order it among them.
    size_t afterEvents = 0;
  };

  // Stream messages add no text here, as they would drown the rest; their place in the order is
  // kept in Stream::afterEvents.
  std::vector<std::string> events;
  int connected = 0;
  int joinedRoom = 0;
  int createdRoom = 0;
  int leftRoom = 0;
  int joinedLobby = 0;
  // Zero means no failure so far. The latest code overwrites the one before and nothing clears it,
  // so a wait for a second failure needs a reset or a fresh peer.
  int joinFailCode = 0;
  int createFailCode = 0;
  std::vector<EDisconnectCause> disconnects;
  std::vector<std::vector<RoomInfo>> roomLists;
  std::vector<NetPlayer> entered;
  std::vector<NetPlayer> left;
  std::vector<int> masterSwitches;
  std::vector<NetProperties> roomProps;
  std::vector<std::pair<int, NetProperties>> playerProps;
  std::vector<NetViewInfo> instantiated;
  std::vector<int> destroyed;
  std::vector<NetRpcCall> rpcs;
  std::vector<Stream> streams;
  std::vector<int> levels;
  std::vector<NetRefusal> refusals;

  void OnConnectedToMaster() override {
    ++connected;
    events.push_back("connected");
  }
  void OnDisconnected(EDisconnectCause cause) override {
    disconnects.push_back(cause);
    events.push_back(std::string("disconnected:") + ToString(cause));
  }
  void OnJoinedLobby() override {
    ++joinedLobby;
    events.push_back("lobby");
  }
  void OnRoomListUpdate(const std::vector<RoomInfo>& changed) override {
    roomLists.push_back(changed);
    events.push_back("roomlist");
  }
  void OnCreatedRoom() override {
    ++createdRoom;
    events.push_back("created");
  }
  void OnCreateRoomFailed(int code, const std::string&) override {
    createFailCode = code;
    events.push_back("createfailed:" + std::to_string(code));
  }
  void OnJoinedRoom() override {
    ++joinedRoom;
    events.push_back("joined");
  }
  void OnJoinRoomFailed(int code, const std::string&) override {
    joinFailCode = code;
    events.push_back("joinfailed:" + std::to_string(code));
  }
  void OnLeftRoom() override {
    ++leftRoom;
    events.push_back("left");
  }
  void OnPlayerEnteredRoom(const NetPlayer& p) override {
    entered.push_back(p);
    events.push_back("entered:" + std::to_string(p.actorNumber));
  }
  void OnPlayerLeftRoom(const NetPlayer& p) override {
    // An inactive player gives "playerleft:2:inactive", any other "playerleft:2", so a test can
    // tell the two kinds of leaving apart by text alone.
    left.push_back(p);
    events.push_back("playerleft:" + std::to_string(p.actorNumber) + (p.isInactive ? ":inactive" : ""));
  }
  void OnMasterClientSwitched(const NetPlayer& p) override {
    masterSwitches.push_back(p.actorNumber);
    events.push_back("master:" + std::to_string(p.actorNumber));
  }
  void OnRoomPropertiesUpdate(const NetProperties& changed) override {
    roomProps.push_back(changed);
    events.push_back("roomprops");
  }
  void OnPlayerPropertiesUpdate(const NetPlayer& p, const NetProperties& changed) override {
    playerProps.emplace_back(p.actorNumber, changed);
    events.push_back("playerprops:" + std::to_string(p.actorNumber));
  }
  void OnInstantiate(const NetViewInfo& v) override {
    instantiated.push_back(v);
    events.push_back("inst:" + std::to_string(v.viewId));
  }
  void OnDestroy(int viewId) override {
    destroyed.push_back(viewId);
    events.push_back("destroy:" + std::to_string(viewId));
  }
  void OnRpc(const NetRpcCall& call) override {
    rpcs.push_back(call);
    events.push_back("rpc:" + call.method);
  }
  void OnStream(const NetStreamMessage& m) override {
    // With three events recorded so far, afterEvents is 3: the stream came after events[2] and
    // before events[3].
    streams.push_back(Stream{m.viewId, m.senderActor, m.sendTime, {m.bytes.begin(), m.bytes.end()}, events.size()});
  }
  void OnOwnerChanged(int viewId, int newOwner, int previousOwner) override {
    // Kept as text only, with the new owner before the previous one: view 5 passing from actor 1
    // to actor 2 gives "owner:5:2:1".
    events.push_back("owner:" + std::to_string(viewId) + ":" + std::to_string(newOwner) + ":" +
                     std::to_string(previousOwner));
  }
  void OnRequestRefused(const NetRefusal& refusal) override {
    refusals.push_back(refusal);
    events.push_back("refused:" + refusal.request + ":" + refusal.method);
  }
  void OnLevelLoad(int level) override {
    levels.push_back(level);
    events.push_back("level:" + std::to_string(level));
  }

  bool Saw(const std::string& event) const { return Find(event) < events.size(); }
  /// The index of the first such event, or events.size().
  size_t Find(const std::string& event) const {
    return static_cast<size_t>(std::find(events.begin(), events.end(), event) - events.begin());
  }
  std::vector<std::string> RpcMethods() const {
    std::vector<std::string> names;
    for (const auto& call : rpcs) names.push_back(call.method);
    return names;
  }
};

/// A client with its recorder.
struct TestPeer {
  std::unique_ptr<NetClient> client;
  // AddClient gives the client this object's raw address as a listener, so it lives on the heap,
  // where moving the TestPeer does not move it.
  std::unique_ptr<Recorder> rec;
  // Lets a test write peer->JoinRoom(...) for the client and peer.rec for what was recorded.
  NetClient* operator->() { return client.get(); }
};

/// A bare transport connection that speaks whatever bytes a test gives it.
struct RawPeer {
  NetTransport transport;
  uint32_t peer = 0;
  bool connected = false;
  bool disconnected = false;
  // Holds a value only once `disconnected` is true.
  uint32_t disconnectCode = 0;
  std::vector<std::vector<uint8_t>> received;

  // `connected` turns true only in Service(), so the peer has to be pumped before a test relies on
  // the link.
  void Connect(uint16_t port) {
    transport.Open(1, TransportLimits{});
    peer = transport.Connect("127.0.0.1", port);
  }
  // The bytes are neither encoded nor checked here, which lets a test send malformed packets as
  // easily as valid ones.
  void Send(std::span<const uint8_t> bytes, ETransportDelivery delivery = ETransportDelivery::Reliable) {
    transport.Send(peer, delivery, bytes);
  }
  // Handles every waiting event before it flushes. Received packets pile up in arrival order and
  // are never dropped, so a test can look back at all of them.
  void Service() {
    TransportEvent event;
    while (transport.Poll(event)) {
      if (event.kind == TransportEvent::EKind::Connected) connected = true;
      if (event.kind == TransportEvent::EKind::Disconnected) {
        disconnected = true;
        disconnectCode = event.data;
      }
      if (event.kind == TransportEvent::EKind::Received) received.push_back(event.bytes);
    }
    transport.Flush();
  }
  /// The received packets with this opcode.
  std::vector<std::vector<uint8_t>> Of(wire::EOp op) const {
    // Returns copies in arrival order, so front() is the first packet of its kind and the result
    // stays valid when Service() adds more.
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : received) {
      if (wire::OpcodeOf(p) == static_cast<uint8_t>(op)) out.push_back(p);
    }
    return out;
  }
};

// Servers, clients, raw peers and links are serviced in turn on the test's own thread, so a test
// waits through PumpUntil; a bare sleep would service none of them. The rig owns its servers and
// TestPeers, but only borrows raw peers and links.
class NetRig {
 public:
  /// `servers` > 1: that many servers behind the region's one address, sharing a directory;
  /// clients connect to the first.
  explicit NetRig(netserver::RoomServerSettings settings = {}, int servers = 1)
      : server_(Prepare(settings, servers)) {
    started_ = server_.Start();
    for (int i = 1; i < servers; ++i) {
      extra_.push_back(std::make_unique<netserver::RoomServer>(Prepare(settings, servers)));
      // Start() stands left of the && so that each server is started even after an earlier one
      // failed, while a single failure still leaves started_ false.
      started_ = extra_.back()->Start() && started_;
    }
  }

  bool Started() const { return started_; }
  netserver::RoomServer& Server() { return server_; }
  /// Server `i` of the region (0: the one clients connect to).
  netserver::RoomServer& Server(size_t i) { return i == 0 ? server_ : *extra_.at(i - 1); }
  // Prepare asks for port 0, so the number in use has to come from the server itself.
  uint16_t Port() const { return server_.Port(); }

  /// A client whose region table holds "local" -> this server.
  TestPeer& AddClient(const std::string& nick, const std::string& version = "8",
                      std::function<void(NetClientSettings&)> tweak = {}) {
    NetClientSettings settings;
    settings.gameVersion = version;
    settings.nickName = nick;
    settings.regions.Add(Region{"local", "127.0.0.1", Port()});
    settings.log = TestLog(nick);
    // Runs after the defaults are filled in and before the client is built, so a test can override
    // any of them, the region table included.
    if (tweak) tweak(settings);
    auto peer = std::make_unique<TestPeer>();
    peer->client = std::make_unique<NetClient>(std::move(settings));
    peer->rec = std::make_unique<Recorder>();
    peer->client->AddListener(peer->rec.get());
    // The vector holds pointers, so the reference returned here stays valid while later AddClient
    // calls make the vector grow.
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  // Only the address is kept, so the peer must outlive every later pump. Greet tracks its peer
  // itself; tracking it here too would service it twice a pass.
  void Track(RawPeer& raw) { raws_.push_back(&raw); }
  /// A link pumped with the rest.
  void Track(LossyLink& link) { links_.push_back(&link); }

  // Servers go first, so what a client sends in one pass is handled by a server in the next at the
  // earliest. Tests should wait for a condition, not count passes.
  void PumpOnce() {
    server_.Service(0);
    for (auto& extra : extra_) extra->Service(0);
    for (auto& peer : peers_) peer->client->Service();
    for (RawPeer* raw : raws_) raw->Service();
    for (LossyLink* link : links_) link->Service();
  }

  /// Pumps until `done` holds; false after `timeoutMs`.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    // The steady clock is used so that a change of the system time cannot stretch or cut the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      // The pump comes before the check, so a condition that already holds still costs one pass.
      // With a timeout of zero nothing is pumped and the result is false.
      PumpOnce();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  /// Pumps for a while, for checking that something does not happen.
  void PumpFor(int ms) {
    // The condition never holds, so this takes the full `ms`.
    PumpUntil([] { return false; }, ms);
  }

  bool Connect(TestPeer& peer) {
    // Meant for a peer's first connection: the recorder's count is never reset, so for a peer that
    // connected before, the wait ends after one pass.
    return peer->ConnectToRegion("local") && PumpUntil([&] { return peer.rec->connected > 0; });
  }

  /// Connects and creates a room; returns its (server-given unless named) name.
  std::string Host(TestPeer& peer, RoomOptions options = {}) {
    // An empty string stands for failure at any step. A create the server refuses shows up only as
    // a timeout, since the wait looks at InRoom() alone; tests that expect a refusal call Connect
    // and CreateRoom themselves and wait for the fail code.
    if (!Connect(peer) || !peer->CreateRoom(options)) return {};
    if (!PumpUntil([&] { return peer->InRoom(); })) return {};
    return peer->CurrentRoom()->name;
  }

  bool Join(TestPeer& peer, const std::string& room) {
    if (!Connect(peer) || !peer->JoinRoom(room)) return false;
    return PumpUntil([&] { return peer->InRoom(); });
  }

  /// Connects a raw peer and greets the server with the given game version.
  bool Greet(RawPeer& raw, const std::string& version = "8") {
    // Must come before the waits below, because PumpUntil services only tracked raw peers.
    Track(raw);
    raw.Connect(Port());
    if (!PumpUntil([&] { return raw.connected; })) return false;
    // The feature bits stay at their default, so the server treats this peer as a client that does
    // not follow redirects.
    raw.Send(wire::Encode(wire::HelloMsg{wire::kProtocolVersion, version, 0.0}));
    return PumpUntil([&] { return !raw.Of(wire::EOp::Welcome).empty(); });
  }

  /// A raw peer joins a room and returns its actor number (0 on failure).
  int RawJoin(RawPeer& raw, const std::string& room) {
    if (!Greet(raw)) return 0;
    wire::JoinRoomMsg join;
    join.name = room;
    join.nickName = "raw";
    raw.Send(wire::Encode(join));
    if (!PumpUntil([&] { return !raw.Of(wire::EOp::JoinedRoom).empty(); })) return 0;
    wire::JoinedRoomMsg joined;
    return wire::Decode(raw.Of(wire::EOp::JoinedRoom).front(), joined) ? joined.localActor : 0;
  }

 private:
  netserver::RoomServerSettings Prepare(netserver::RoomServerSettings settings, int servers) {
    if (servers > 1) {
      // Made on the first call and reused by the later ones, so all servers of the rig share one
      // directory. A single server keeps whatever its settings came with.
      if (!directory_) directory_ = std::make_shared<netserver::LocalRoomDirectory>();
      settings.directory = directory_;
    }
    // These fields override what the test passed in. Port 0 lets the system pick a free port, so
    // test programs running side by side do not collide, and the short lobby interval keeps waits
    // for room lists brief.
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.lobbyUpdateSeconds = 0.05;
    if (!settings.log) settings.log = TestLog("server");
    return settings;
  }

  // Has to be declared before server_: members are initialised in this order, and Prepare already
  // uses directory_ while server_ is being built.
  std::shared_ptr<netserver::RoomDirectory> directory_;
  netserver::RoomServer server_;
  std::vector<std::unique_ptr<netserver::RoomServer>> extra_;
  bool started_ = false;
  std::vector<std::unique_ptr<TestPeer>> peers_;
  std::vector<RawPeer*> raws_;
  std::vector<LossyLink*> links_;
};

}  // namespace engine::nettest

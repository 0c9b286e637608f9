// The room client: connection, lobby, rooms, players, network objects, calls, streams, time.
#include "platform/net/NetClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <iostream>
#include <map>

#include "platform/net/NetTransport.h"
#include "platform/net/WireProtocol.h"

namespace engine {
namespace {

using wire::EOp;

// Steady rather than wall-clock time, so a change of the system date cannot trip a timeout or
// shift the server clock. Its zero point is arbitrary: use it for differences and for the server
// offset, not as a date. It is the clock used when the settings supply none.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The server acknowledged something of ours this recently: it is still there.
constexpr uint32_t kAcknowledgedRecentlyMs = 2000;
// Time pings come quickly until this many samples are in, then every timePingSeconds.
constexpr int kQuickTimeSamples = 5;
constexpr double kQuickTimePingSeconds = 0.2;
// A sliding window: the sample with the best round trip drops out after eight newer ones, so the
// offset can still follow clocks that drift apart.
constexpr size_t kTimeSamplesKept = 8;
// Packets held while the queue is paused; past it, stream messages are dropped.
constexpr size_t kMaxHeldPackets = 50000;

// Turns the code carried by a transport disconnect into the cause listeners get. A code with no
// case of its own is read by progress: after the welcome it counts as a timeout of a working
// connection, before it as a failure to connect at all.
EDisconnectCause CauseOf(uint32_t code, bool greeted) {
  switch (static_cast<wire::EDisconnectCode>(code)) {
    case wire::EDisconnectCode::ServerShutdown:
      return EDisconnectCause::DisconnectByServer;
    case wire::EDisconnectCode::Abuse:
    case wire::EDisconnectCode::Replaced:
      return EDisconnectCause::DisconnectByServerLogic;
    case wire::EDisconnectCode::ProtocolMismatch:
      return EDisconnectCause::ProtocolMismatch;
    case wire::EDisconnectCode::ServerFull:
      return EDisconnectCause::MaxUsersReached;
    case wire::EDisconnectCode::Idle:
      return EDisconnectCause::ServerTimeout;
    default:
      return greeted ? EDisconnectCause::ClientTimeout : EDisconnectCause::ExceptionOnConnect;
  }
}

// The properties come in already decoded because decoding needs the client's custom types and can
// fail; OnRoomList deals with that failure before it builds the entry.
RoomInfo InfoOf(const wire::RoomListEntry& entry, const NetProperties& props) {
  RoomInfo info;
  info.name = entry.name;
  info.playerCount = entry.playerCount;
  info.maxPlayers = entry.maxPlayers;
  info.isOpen = (entry.flags & wire::kRoomOpen) != 0;
  info.isVisible = (entry.flags & wire::kRoomVisible) != 0;
  info.removed = (entry.flags & wire::kRoomRemoved) != 0;
  info.properties = props;
  return info;
}

// A NaN or infinite component makes the whole value unusable. Instantiate tests poses with these
// before it uses up a view id or sends anything.
bool Finite(NetVec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(NetQuat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

/// Applies a property update; Null values remove keys.
void ApplyProps(NetProperties& target, const NetProperties& changes) {
  // For example {a: 1, b: 2} updated with {a: Null, c: 3} becomes {b: 2, c: 3}. Removing a key
  // that is not there does nothing, so applying the same update twice gives the same result.
  for (const auto& [key, value] : changes) {
    if (value.IsNull()) {
      target.erase(key);
    } else {
      target[key] = value;
    }
  }
}

}  // namespace

// All state and logic behind NetClient, whose methods mostly check their arguments and forward
// here. Work moves on in Service(): queued local outcomes run first, then transport events are
// polled into `inbox`, packets are dispatched to the On... handlers, and timers send pings and
// streams. Handlers update the state first and call listeners afterwards, so a callback sees the
// new state and may call back into the client; code that goes on after a callback must check its
// assumptions again.
struct NetClient::Impl {
  // One region being measured. A `peer` of 0 means the connection could not even be started, and
  // such a probe is marked failed from the beginning. A failed probe counts as finished, so it
  // does not hold up the others.
  struct Probe {
    std::string code;
    uint32_t peer = 0;
    std::vector<double> roundTrips;
    bool failed = false;
  };
  // A registered stream source. `sequence` is the number of the last message sent for the view;
  // receivers drop a number that is not above the last one they took, so it must only grow while
  // the writer stays registered.
  struct Writer {
    EStreamDelivery delivery = EStreamDelivery::Reliable;
    StreamWriter write;
    uint32_t sequence = 0;
  };
  // `roundTrip` and `offset` are in seconds; adding `offset` to the local clock gives the server's
  // time as this sample saw it.
  struct TimeSample {
    double roundTrip = 0.0;
    double offset = 0.0;
  };
  /// What the connection does once the server greets it.
  enum class EAfterWelcome { Report, Rejoin };

  NetClientSettings settings;
  NetCustomTypes types;
  // Raw pointers that the client does not own: a listener has to be removed before it is
  // destroyed.
  std::vector<NetListener*> listeners;
  NetTransport transport;
  NetClientStats stats;

  ENetClientState state = ENetClientState::Disconnected;
  bool offline = false;
  double offlineStart = 0.0;
  // 0 means there is no server connection. SendBytes then refuses to send and DispatchInbox stops
  // delivering, so clearing it cuts traffic both ways at once.
  uint32_t serverPeer = 0;
  std::string serverHost;
  uint16_t serverPort = 0;
  std::string region;
  double connectStarted = 0.0;
  double lastHeard = 0.0;
  // When RunTimers last ran on a greeted connection. Comparing it with the current time shows
  // whether this client itself stopped servicing for a while.
  double lastServiced = 0.0;
  bool greeted = false;
  EAfterWelcome afterWelcome = EAfterWelcome::Report;
  /// The last create or join request, sent again to the server a Redirect names.
  std::vector<uint8_t> roomRequest;
  /// A Redirect is being followed: the state stays JoiningRoom while the new connection greets.
  bool redirecting = false;
  // Counts the redirects followed for the current request. SendRoomRequest clears it, while the
  // repeat after a redirect goes through SendBytes, which leaves the count standing.
  int redirects = 0;
  /// The lobby left behind with the old connection is joined again on the new one (it stays
  /// joined if the request fails there), without a second OnJoinedLobby.
  bool lobbyAfterRedirect = false;
  // Set while the answer to a lobby join made by the client itself, after a redirect, is still
  // awaited; OnLobbyJoined uses it to leave out the callback.
  bool quietLobbyJoin = false;

  std::vector<Probe> probes;
  std::vector<RegionPing> regionPings;
  /// Region pings taken while connected, on connections of their own.
  NetTransport pingTransport;
  std::vector<Probe> backgroundProbes;
  double backgroundStarted = 0.0;
  double probeStarted = 0.0;

  std::deque<TimeSample> timeSamples;
  int timeSampleCount = 0;
  double timeOffset = 0.0;
  double roundTripMs = 0.0;
  // Far in the past, so the first time ping is due as soon as the server has greeted the client.
  double lastTimePing = -1e9;
  // Mutable because the const ServerTime() has to remember the highest value it returned to keep
  // the clock from stepping back.
  mutable double lastServerTime = 0.0;

  bool inLobby = false;
  // The lobby's rooms by name, where updates are merged; `roomList` is a flat copy in name order,
  // rebuilt after every update, that RoomList() can return by reference.
  std::map<std::string, RoomInfo> lobbyRooms;
  std::vector<RoomInfo> roomList;

  // Empty whenever the client is not in a room. `views` lives longer: after a lost connection the
  // objects stay known until another room is entered or they are destroyed locally.
  std::optional<NetRoom> room;
  int localActor = 0;
  // Taken from the join answer and compared with the one in each stream message, which tells this
  // stay's streams from those of an earlier room.
  uint8_t epoch = 0;
  // The local player as it is outside rooms. Its nickname and properties go into each create or
  // join request, and property changes made inside a room are copied back to it, so they carry
  // over to the next room.
  NetPlayer outsidePlayer;
  // The serial for this player's next object. Room objects have a counter of their own that starts
  // above MaxSceneView, which keeps their ids clear of those of scene views.
  uint32_t nextViewSerial = 1;
  uint32_t nextRoomViewSerial = NetViewId::MaxSceneView + 1;
  std::map<int, NetViewInfo> views;
  std::map<int, Writer> writers;
  std::map<int, uint32_t> lastStreamSequence;
  int sendRate = 10;
  double lastStreamSend = 0.0;

  // Enough to come back to the last room as the same actor.
  std::string rejoinRoom;
  int rejoinActor = 0;
  // Handed out by the server on joining and returned with the actor number when rejoining.
  uint64_t rejoinKey = 0;

  // Whole packets in order of arrival. They are kept apart from polling so that a paused queue
  // holds back messages while the transport and the time pongs keep going.
  std::deque<std::vector<uint8_t>> inbox;
  bool queueRunning = true;
  /// Local outcomes (offline mode, failures found inside a call) delivered by the next Service().
  std::deque<std::function<void()>> pending;

  // The clock and the log are filled in here, so Now() and Log() can call them without a check.
  // The send rate is held to 1..60 because SendStreams divides by it.
  explicit Impl(NetClientSettings s) : settings(std::move(s)) {
    if (!settings.clock) settings.clock = SteadySeconds;
    if (!settings.log) settings.log = [](const std::string& line) { std::cerr << "[net] " << line << std::endl; };
    sendRate = std::clamp(settings.sendRate, 1, 60);
    outsidePlayer.nickName = settings.nickName;
    outsidePlayer.isLocal = true;
  }

  double Now() const { return settings.clock(); }
  void Log(const std::string& line) const { settings.log(line); }

  // [SECTION] Callbacks

  template <class F>
  void Emit(F&& call) {
    // Works on a copy, since a callback may add or remove listeners and so invalidate iterators
    // into the real list. A listener added during the round is not in the copy and first hears the
    // next event.
    std::vector<NetListener*> snapshot = listeners;
    for (NetListener* listener : snapshot) {
      // A listener removed by an earlier one in this round is skipped.
      if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) call(*listener);
    }
  }

  // The action runs in RunPending, at the start of a later Service(). The queue belongs to this
  // object, so a captured `this` cannot outlive it.
  void Later(std::function<void()> action) { pending.push_back(std::move(action)); }

  void RunPending() {
    // Actions queued by these actions wait for the next Service().
    size_t count = pending.size();
    // The count is fixed before the loop, and the empty test covers an action that itself ran part
    // of the queue. The action is moved out and popped before it is called, so it may add to the
    // queue while it runs.
    for (size_t i = 0; i < count && !pending.empty(); ++i) {
      auto action = std::move(pending.front());
      pending.pop_front();
      action();
    }
  }

  // [SECTION] Sending

  template <class T>
  bool SendMsg(const T& message, ETransportDelivery delivery = ETransportDelivery::Reliable) {
    return SendBytes(wire::Encode(message), delivery);
  }

  // Returns whether the transport took the packet, not whether it arrived. A refusal ends the
  // connection, but only through the pending queue: the caller is often in the middle of a state
  // change and must not have the connection reset beneath it.
  bool SendBytes(std::span<const uint8_t> bytes, ETransportDelivery delivery = ETransportDelivery::Reliable) {
    if (offline || serverPeer == 0) return false;
    if (transport.Send(serverPeer, delivery, bytes)) return true;
    Log("the transport refused a packet");
    Later([this] { LoseConnection(EDisconnectCause::Exception); });
    return false;
  }

  /// Sends a create or join and keeps it, in case the server sends us to another one.
  template <class T>
  bool SendRoomRequest(const T& message) {
    // The encoded bytes are stored before sending, because OnRedirect and OnWelcome repeat exactly
    // these bytes on the next server.
    roomRequest = wire::Encode(message);
    redirects = 0;
    return SendBytes(roomRequest);
  }

  /// The room lives on another server of the region: the connection moves there and the same
  /// request is made again. Listeners see only the request's usual outcome.
  void OnRedirect(std::span<const uint8_t> packet) {
    wire::RedirectMsg m;
    if (!wire::Decode(packet, m)) return Dropped("redirect");
    // Only meaningful while a room request is open. A second redirect before the new server has
    // greeted is ignored, as is one with no stored request to repeat.
    if (state != ENetClientState::JoiningRoom || redirecting || roomRequest.empty()) return;
    // Servers never send a client round in circles; a broken one must not keep it moving.
    if (++redirects > 3) return LoseConnection(EDisconnectCause::DisconnectByServerLogic);
    // A redirect without a host names another port on the address already in use.
    std::string host = m.host.empty() ? serverHost : m.host;
    Log("room is on " + host + ":" + std::to_string(m.port));
    // The old peer is dropped and the inbox emptied before the new connection starts, so nothing
    // left over from the old server is handled as if the new one had sent it.
    transport.DisconnectNow(serverPeer, static_cast<uint32_t>(wire::EDisconnectCode::ByClient));
    inbox.clear();
    greeted = false;
    // The servers of one region address share one clock: the time samples stay good.
    serverHost = host;
    serverPort = m.port;
    // The flag stands in for the Connecting state: it lets OnTransportConnected send the hello,
    // OnWelcome accept the greeting and RunTimers apply the connect timeout, while `state` stays
    // JoiningRoom.
    redirecting = true;
    lobbyAfterRedirect = inLobby;
    connectStarted = Now();
    serverPeer = transport.Connect(host, m.port);
    if (serverPeer == 0) {
      Log("cannot connect to " + host + ":" + std::to_string(m.port));
      Later([this] { LoseConnection(EDisconnectCause::ExceptionOnConnect); });
    }
  }

  // [SECTION] Connection

  bool StartConnect(const std::string& host, uint16_t port, const std::string& code, EAfterWelcome after) {
    // Starting a connection is allowed only from Disconnected. True means the attempt was begun:
    // even if opening the transport fails at once, the result is true and OnDisconnected follows
    // from the next Service(), so callers have one place to handle failure.
    if (offline || state != ENetClientState::Disconnected) return false;
    ResetConnection();
    serverHost = host;
    serverPort = port;
    region = code;
    afterWelcome = after;
    state = ENetClientState::Connecting;
    connectStarted = Now();
    if (!transport.Open(1, TransportLimits{}) || (serverPeer = transport.Connect(host, port)) == 0) {
      Log("cannot connect to " + host + ":" + std::to_string(port));
      Later([this] { LoseConnection(EDisconnectCause::ExceptionOnConnect); });
    }
    return true;
  }

  // Connects to every region at once; OnTransportReceived gathers the round trips and FinishProbes
  // picks a winner. As in StartConnect, true means the attempt began, and failures arrive as
  // OnDisconnected.
  bool StartProbes() {
    if (offline || state != ENetClientState::Disconnected || settings.regions.Empty()) return false;
    ResetConnection();
    const auto& regions = settings.regions.Regions();
    state = ENetClientState::PingingRegions;
    probeStarted = Now();
    if (!transport.Open(regions.size(), TransportLimits{})) {
      Later([this] { LoseConnection(EDisconnectCause::ExceptionOnConnect); });
      return true;
    }
    // One probe per region, including those whose connection could not start: they appear in the
    // region pings as -1 and do not delay the rest.
    for (const Region& r : regions) {
      Probe probe;
      probe.code = r.code;
      probe.peer = transport.Connect(r.host, r.port);
      probe.failed = probe.peer == 0;
      probes.push_back(std::move(probe));
    }
    return true;
  }

  // Measures the regions without touching the server connection, which is why it has a transport
  // and probes of its own. It needs a connection in progress or established, and it refuses while
  // an earlier round is still open.
  bool StartBackgroundPings() {
    if (offline || state == ENetClientState::Disconnected || state == ENetClientState::PingingRegions ||
        settings.regions.Empty() || pingTransport.IsOpen()) {
      return false;
    }
    const auto& regions = settings.regions.Regions();
    if (!pingTransport.Open(regions.size(), TransportLimits{})) return false;
    backgroundStarted = Now();
    backgroundProbes.clear();
    for (const Region& r : regions) {
      Probe probe;
      probe.code = r.code;
      probe.peer = pingTransport.Connect(r.host, r.port);
      probe.failed = probe.peer == 0;
      backgroundProbes.push_back(std::move(probe));
    }
    return true;
  }

  // Runs one step of the background measurement: handles the events, sends the next ping to
  // regions that answered, and closes the transport once all are finished or the time is up. The
  // open transport itself marks a round in progress.
  void ServiceBackgroundPings() {
    if (!pingTransport.IsOpen()) return;
    auto find = [&](uint32_t peer) -> Probe* {
      for (Probe& probe : backgroundProbes) {
        if (probe.peer == peer) return &probe;
      }
      return nullptr;
    };
    auto ping = [&](const Probe& probe) {
      pingTransport.Send(probe.peer, ETransportDelivery::Unsequenced, wire::Encode(wire::TimePingMsg{Now()}));
    };
    TransportEvent event;
    while (pingTransport.Poll(event)) {
      Probe* probe = find(event.peer);
      if (!probe) continue;
      wire::TimePongMsg pong;
      if (event.kind == TransportEvent::EKind::Connected) ping(*probe);
      if (event.kind == TransportEvent::EKind::Disconnected) probe->failed = true;
      if (event.kind == TransportEvent::EKind::Received && wire::Decode(event.bytes, pong)) {
        // Pings carry the local send time and the server echoes it, so no table of pings under way
        // is needed. The next one leaves only after an answer; a lost ping therefore stalls its
        // region until the timeout ends the round.
        probe->roundTrips.push_back(std::max(0.0, Now() - pong.echoClientTime));
        if (static_cast<int>(probe->roundTrips.size()) < settings.regionPingSamples) ping(*probe);
      }
    }
    // At least one sample is required even when the setting is 0 or negative; otherwise a region
    // would count as done before it answered.
    int samples = std::max(1, settings.regionPingSamples);
    bool done = std::all_of(backgroundProbes.begin(), backgroundProbes.end(), [&](const Probe& p) {
      return p.failed || static_cast<int>(p.roundTrips.size()) >= samples;
    });
    if (!done && (Now() - backgroundStarted) * 1000.0 < settings.regionPingTimeoutMs) {
      pingTransport.Flush();
      return;
    }
    // The old results are replaced only now, so RegionPings() keeps returning the previous round
    // while a new one runs. At a timeout, a region with some answers is averaged over those it
    // gave.
    regionPings.clear();
    for (const Probe& probe : backgroundProbes) {
      regionPings.push_back(RegionPing{probe.code, AverageMs(probe)});
      if (probe.peer != 0) pingTransport.DisconnectNow(probe.peer, 0);
    }
    pingTransport.Flush();
    pingTransport.Close();
    backgroundProbes.clear();
  }

  /// The probe's mean round trip in milliseconds, -1 without an answer.
  static int AverageMs(const Probe& probe) {
    if (probe.roundTrips.empty()) return -1;
    // Round trips of 0.020 s and 0.0312 s have a mean of 0.0256 s; times 1000 plus 0.5 is 26.1,
    // which the cast cuts to 26 ms.
    double sum = 0.0;
    for (double rtt : probe.roundTrips) sum += rtt;
    return static_cast<int>(sum / static_cast<double>(probe.roundTrips.size()) * 1000.0 + 0.5);
  }

  Probe* FindProbe(uint32_t peer) {
    for (Probe& probe : probes) {
      if (probe.peer == peer) return &probe;
    }
    return nullptr;
  }

  void SendProbePing(const Probe& probe) {
    transport.Send(probe.peer, ETransportDelivery::Unsequenced, wire::Encode(wire::TimePingMsg{Now()}));
  }

  bool ProbesDone() const {
    // The same minimum of one sample as in the background round, so a region does not pass as
    // measured without an answer.
    int samples = std::max(1, settings.regionPingSamples);
    return std::all_of(probes.begin(), probes.end(),
                       [&](const Probe& p) { return p.failed || static_cast<int>(p.roundTrips.size()) >= samples; });
  }

  // Records the pings, keeps the fastest region's connection and turns it into the server
  // connection. This saves a second connect: the peer is already up, so the hello can go out
  // directly.
  void FinishProbes() {
    regionPings.clear();
    const Probe* best = nullptr;
    int bestMs = 0;
    for (const Probe& probe : probes) {
      int ms = AverageMs(probe);
      regionPings.push_back(RegionPing{probe.code, ms});
      // A region without an answer (-1) cannot win. The strict comparison lets the region listed
      // first keep the lead on equal times: 30, 25, 25 picks the second.
      if (ms >= 0 && (!best || ms < bestMs)) {
        best = &probe;
        bestMs = ms;
      }
    }
    for (const Probe& probe : probes) {
      if (&probe != best && probe.peer != 0) transport.DisconnectNow(probe.peer, 0);
    }
    if (!best) {
      probes.clear();
      Log("no region answered");
      LoseConnection(EDisconnectCause::ExceptionOnConnect);
      return;
    }
    // The probes were built from these same regions, so the code is found. `best` points into
    // `probes`, and everything needed from it must be read before the list is cleared below.
    const Region* chosen = settings.regions.Find(best->code);
    serverPeer = best->peer;
    serverHost = chosen->host;
    serverPort = chosen->port;
    region = best->code;
    afterWelcome = EAfterWelcome::Report;
    probes.clear();
    state = ENetClientState::Connecting;
    connectStarted = Now();
    SendHello();
  }

  void SendHello() {
    // Restarts the silence timer, so waiting for the transport to connect is not counted against
    // the server.
    lastHeard = Now();
    // The feature bits tell the server that this client can follow redirects and, on a connection
    // made because of one, that it has just been redirected.
    uint8_t features = wire::kHelloFollowsRedirects | (redirecting ? wire::kHelloRedirected : 0);
    SendMsg(wire::HelloMsg{wire::kProtocolVersion, settings.gameVersion, Now(), features});
  }

  /// Closes the transport and reports the cause; the room is kept for a rejoin, its views too.
  void LoseConnection(EDisconnectCause cause) {
    // Several reports of the same loss may be queued, one for each refused packet for instance.
    // With the connection already closed, a later one ends here and listeners are told once.
    if (state == ENetClientState::Disconnected && !transport.IsOpen()) return;
    bool wasInRoom = state == ENetClientState::InRoom;
    transport.Close();
    // Closing, resetting and setting the state all come before the callback, so a listener may
    // call ReconnectAndRejoin() straight from OnDisconnected, which requires the Disconnected
    // state.
    ResetConnection();
    state = ENetClientState::Disconnected;
    if (wasInRoom) Log(std::string("disconnected in room: ") + ToString(cause));
    Emit([&](NetListener& l) { l.OnDisconnected(cause); });
  }

  /// Forgets everything that belonged to the last connection except the views and the rejoin data.
  void ResetConnection() {
    // The server address and region stay as well, because ReconnectAndRejoin connects to them
    // again. Resetting the sample count makes the next connection's first sample start a fresh
    // clock.
    serverPeer = 0;
    greeted = false;
    redirecting = false;
    quietLobbyJoin = false;
    probes.clear();
    inbox.clear();
    inLobby = false;
    lobbyRooms.clear();
    roomList.clear();
    room.reset();
    localActor = 0;
    timeSamples.clear();
    timeSampleCount = 0;
    lastTimePing = -1e9;
  }

  // [SECTION] Offline mode

  void StartOffline() {
    // Offline, no transport is used: the client goes straight to ConnectedToMaster and calls that
    // would send act on local state instead. Callbacks for connecting and joining still come from
    // a later Service(), as they would online.
    offline = true;
    offlineStart = Now();
    lastServerTime = 0.0;
    state = ENetClientState::ConnectedToMaster;
    Later([this] { Emit([](NetListener& l) { l.OnConnectedToMaster(); }); });
  }

  // Builds a room with the local player as actor 1 and master, then enters it from the next
  // Service(). Setting JoiningRoom now makes a second create or join fail until that has happened.
  void EnterLocalRoom(std::string name, const RoomOptions& options, bool created) {
    NetRoom local;
    local.name = name.empty() ? "offline room" : std::move(name);
    // A limit of 0 becomes 1, the number of players an offline room has.
    local.maxPlayers = options.maxPlayers == 0 ? 1 : options.maxPlayers;
    local.isOpen = options.isOpen;
    local.isVisible = options.isVisible;
    ApplyProps(local.properties, options.customProperties);
    local.lobbyProperties = options.lobbyProperties;
    local.masterOnlyProperties = options.masterOnlyProperties;
    local.playerTtlMs = options.playerTtlMs;
    local.emptyRoomTtlMs = options.emptyRoomTtlMs;
    local.cleanupCacheOnLeave = options.cleanupCacheOnLeave;
    local.masterActor = 1;
    NetPlayer self = outsidePlayer;
    self.actorNumber = 1;
    self.isMaster = true;
    local.players[1] = self;
    state = ENetClientState::JoiningRoom;
    Later([this, local = std::move(local), created]() mutable {
      // Offline mode may have been switched off, or the client disconnected, since the request;
      // the prepared room is then thrown away.
      if (!offline || state != ENetClientState::JoiningRoom) return;
      // The same order as OnJoinedRoom: old views go first, with their OnDestroy callbacks, then
      // the new room and its id counters are set, and last come the join callbacks.
      ForgetViews();
      LeaveLobbyQuietly();
      room = std::move(local);
      localActor = 1;
      nextViewSerial = 1;
      nextRoomViewSerial = NetViewId::MaxSceneView + 1;
      state = ENetClientState::InRoom;
      if (created) Emit([](NetListener& l) { l.OnCreatedRoom(); });
      Emit([](NetListener& l) { l.OnJoinedRoom(); });
    });
  }

  // [SECTION] Receiving

  void Poll() {
    TransportEvent event;
    // Open is tested before every event because handling one can close the transport, for instance
    // when the server disconnects.
    while (transport.IsOpen() && transport.Poll(event)) {
      switch (event.kind) {
        case TransportEvent::EKind::Connected:
          OnTransportConnected(event.peer);
          break;
        case TransportEvent::EKind::Disconnected:
          OnTransportDisconnected(event.peer, event.data);
          break;
        case TransportEvent::EKind::Received:
          OnTransportReceived(event.peer, event.channel, event.bytes);
          break;
      }
    }
  }

  void OnTransportConnected(uint32_t peer) {
    if (state == ENetClientState::PingingRegions) {
      if (Probe* probe = FindProbe(peer)) SendProbePing(*probe);
      return;
    }
    // Sends the hello once the transport is up, for a first connection and for one made by a
    // redirect. Peers other than the current server are ignored.
    if (peer == serverPeer && (state == ENetClientState::Connecting || redirecting)) SendHello();
  }

  void OnTransportDisconnected(uint32_t peer, uint32_t code) {
    if (state == ENetClientState::PingingRegions) {
      if (Probe* probe = FindProbe(peer)) probe->failed = true;
      return;
    }
    // Closing can also be reported for peers given up on purpose, such as regions that lost the
    // ping race or the server left by a redirect. Those do not end the current connection.
    if (peer != serverPeer) return;
    // What arrived before the close still counts (a refusal sent just before a kick).
    DispatchInbox();
    LoseConnection(CauseOf(code, greeted));
  }

  void OnTransportReceived(uint32_t peer, uint8_t channel, std::vector<uint8_t>& bytes) {
    // Read first, because both the region probes and the server connection treat pongs apart from
    // all other messages.
    bool isPong = wire::OpcodeOf(bytes) == static_cast<uint8_t>(EOp::TimePong);
    if (state == ENetClientState::PingingRegions) {
      Probe* probe = FindProbe(peer);
      wire::TimePongMsg pong;
      if (!probe || !isPong || !wire::Decode(bytes, pong)) return;
      probe->roundTrips.push_back(std::max(0.0, Now() - pong.echoClientTime));
      if (static_cast<int>(probe->roundTrips.size()) < settings.regionPingSamples) SendProbePing(*probe);
      return;
    }
    if (peer != serverPeer) return;
    // Any packet from the server counts as a sign of life, even one that is dropped or held in the
    // queue afterwards.
    lastHeard = Now();
    // Time pongs skip the queue: a paused queue must not stall the clock.
    if (isPong) {
      wire::TimePongMsg pong;
      if (wire::Decode(bytes, pong)) {
        AddTimeSample(pong.echoClientTime, pong.serverTime);
      } else {
        Dropped("time pong");
      }
      return;
    }
    // Only unreliable updates may go (a newer one follows); reliable ones must all arrive.
    if (inbox.size() >= kMaxHeldPackets && channel != wire::kChannelReliable) {
      ++stats.droppedPackets;
      return;
    }
    inbox.push_back(std::move(bytes));
  }

  void DispatchInbox() {
    // All conditions are tested again before each packet, since a callback may pause the queue or
    // end the connection halfway. Packets left by a pause stay in order for a later Service().
    while (queueRunning && !inbox.empty() && serverPeer != 0) {
      // The packet is moved out before it is handled: a handler may clear the inbox, and the bytes
      // being read must survive that.
      std::vector<uint8_t> packet = std::move(inbox.front());
      inbox.pop_front();
      HandlePacket(packet);
    }
  }

  // Counts a packet that could not be used and carries on; one unreadable packet does not end the
  // connection. Logging stops once the counter passes 20, so a steady run of them cannot flood the
  // log.
  void Dropped(const char* what) {
    ++stats.droppedPackets;
    if (stats.droppedPackets <= 20) Log(std::string("dropped a bad packet from the server: ") + what);
  }

  void AddTimeSample(double echoClientTime, double serverTime) {
    double now = Now();
    double roundTrip = now - echoClientTime;
    // A negative round trip means the echoed time lies in the future, and one above 30 s is too
    // vague to set a clock by. Neither is used.
    if (roundTrip < 0.0 || roundTrip > 30.0) return;
    // Assumes the answer took half the round trip. Sent at 100.0 and back at 100.1 with server
    // time 500.0: the server is now taken to be at 500.05, so the offset is 500.05 - 100.1 =
    // 399.95.
    timeSamples.push_back(TimeSample{roundTrip, serverTime + roundTrip * 0.5 - now});
    if (timeSamples.size() > kTimeSamplesKept) timeSamples.pop_front();
    // A new connection may be to another server, with its own clock.
    if (++timeSampleCount == 1) lastServerTime = 0.0;
    // The sample with the shortest round trip has the least doubt about the one-way time.
    const TimeSample* best = &timeSamples.front();
    for (const TimeSample& s : timeSamples) {
      if (s.roundTrip < best->roundTrip) best = &s;
    }
    timeOffset = best->offset;
    double ms = roundTrip * 1000.0;
    // A running average for display, apart from the clock offset: the first sample is taken whole,
    // later ones count one fifth. After 100 ms, a sample of 50 ms gives 80 + 10 = 90 ms.
    roundTripMs = timeSampleCount == 1 ? ms : roundTripMs * 0.8 + ms * 0.2;
  }

  // Relies on the room messages having consecutive codes from PlayerJoined to StreamBatch. A new
  // room message must fall in this range and get a case in HandlePacket's second switch, or it is
  // ignored or reported as unknown.
  static bool IsRoomEvent(EOp op) {
    auto code = static_cast<uint8_t>(op);
    return code >= static_cast<uint8_t>(EOp::PlayerJoined) && code <= static_cast<uint8_t>(EOp::StreamBatch);
  }

  // Dispatches in two steps: connection, lobby and join messages are checked by their own handlers
  // against the state, while room events pass a common test first. Room handlers can therefore use
  // `room` without testing it.
  void HandlePacket(std::span<const uint8_t> packet) {
    auto op = static_cast<EOp>(wire::OpcodeOf(packet));
    switch (op) {
      case EOp::Welcome:
        return OnWelcome(packet);
      case EOp::LobbyJoined:
        return OnLobbyJoined(packet);
      case EOp::LobbyLeft:
        return OnLobbyLeft(packet);
      case EOp::RoomList:
        return OnRoomList(packet);
      case EOp::JoinedRoom:
        return OnJoinedRoom(packet);
      case EOp::Redirect:
        return OnRedirect(packet);
      case EOp::JoinFailed:
        return OnJoinFailed(packet);
      case EOp::LeftRoom:
        return OnLeftRoom(packet);
      default:
        break;
    }
    if (!IsRoomEvent(op)) return Dropped("unknown message");
    // Room traffic that crossed our leave on the wire is ignored, not counted.
    if (!InRoomNow()) return;
    switch (op) {
      case EOp::PlayerJoined:
        return OnPlayerJoined(packet);
      case EOp::PlayerLeft:
        return OnPlayerLeft(packet);
      case EOp::MasterChanged:
        return OnMasterChanged(packet);
      case EOp::RoomPropsChanged:
        return OnRoomPropsChanged(packet);
      case EOp::PlayerPropsChanged:
        return OnPlayerPropsChanged(packet);
      case EOp::RoomFlagsChanged:
        return OnRoomFlagsChanged(packet);
      case EOp::Instantiate:
        return OnInstantiate(packet);
      case EOp::Destroy:
        return OnDestroy(packet);
      case EOp::Rpc:
        return OnRpc(packet);
      case EOp::Stream:
        return OnStream(packet);
      case EOp::LevelLoad:
        return OnLevelLoad(packet);
      case EOp::RequestRefused:
        return OnRequestRefused(packet);
      case EOp::StreamBatch:
        return OnStreamBatch(packet);
      default:
        return;
    }
  }

  void OnWelcome(std::span<const uint8_t> packet) {
    wire::WelcomeMsg m;
    if (!wire::Decode(packet, m)) return Dropped("welcome");
    // Accepts one welcome per connection, and only when one is awaited; a repeated greeting would
    // otherwise run the actions below twice.
    if ((state != ENetClientState::Connecting && !redirecting) || greeted) return;
    if (m.protocol != wire::kProtocolVersion) return LoseConnection(EDisconnectCause::ProtocolMismatch);
    greeted = true;
    // The hello carried our time, so the welcome doubles as the first time sample and ServerTime()
    // is usable by the time listeners hear of the connection.
    AddTimeSample(m.echoClientTime, m.serverTime);
    // A redirected connection has one job: repeat the lobby join if there was one, then the stored
    // request. The state is still JoiningRoom, so the usual join handlers take the answer, and
    // OnConnectedToMaster is not called again.
    if (redirecting) {
      redirecting = false;
      if (lobbyAfterRedirect && SendMsg(wire::JoinLobbyMsg{})) quietLobbyJoin = true;
      SendBytes(roomRequest);
      return;
    }
    state = ENetClientState::ConnectedToMaster;
    // A rejoin goes straight on to the join request and skips OnConnectedToMaster, so listeners
    // get the join's outcome instead. The state is set to ConnectedToMaster first, which is where
    // it stays if the request could not be sent.
    if (afterWelcome == EAfterWelcome::Rejoin) {
      wire::JoinRoomMsg join;
      join.name = rejoinRoom;
      join.nickName = outsidePlayer.nickName;
      join.rejoinActor = rejoinActor;
      join.rejoinKey = rejoinKey;
      if (SendRoomRequest(join)) state = ENetClientState::JoiningRoom;
      return;
    }
    Emit([](NetListener& l) { l.OnConnectedToMaster(); });
  }

  void OnLobbyJoined(std::span<const uint8_t> packet) {
    wire::LobbyJoinedMsg m;
    if (!wire::Decode(packet, m)) return Dropped("lobby joined");
    if (quietLobbyJoin) {
      // The full list that follows replaces the rooms listed so far.
      quietLobbyJoin = false;
      inLobby = true;
      return;
    }
    inLobby = true;
    lobbyRooms.clear();
    roomList.clear();
    Emit([](NetListener& l) { l.OnJoinedLobby(); });
  }

  void OnLobbyLeft(std::span<const uint8_t> packet) {
    wire::LobbyLeftMsg m;
    if (!wire::Decode(packet, m)) return Dropped("lobby left");
    if (!inLobby) return;
    inLobby = false;
    lobbyRooms.clear();
    roomList.clear();
    Emit([](NetListener& l) { l.OnLeftLobby(); });
  }

  void OnRoomList(std::span<const uint8_t> packet) {
    wire::RoomListMsg m;
    if (!wire::Decode(packet, m)) return Dropped("room list");
    if (!inLobby) return;
    // The whole update is decoded before the room map is touched, so one unreadable entry drops
    // the packet and leaves the list as it was.
    std::vector<RoomInfo> changed;
    changed.reserve(m.rooms.size());
    for (const wire::RoomListEntry& entry : m.rooms) {
      NetProperties props;
      if (!wire::DecodeProps(entry.props, &types, props)) return Dropped("room list properties");
      changed.push_back(InfoOf(entry, props));
    }
    // A full list replaces what was known; otherwise the entries are merged. With rooms A and B
    // known, a partial update that removes A and adds C leaves B and C.
    if (m.full) lobbyRooms.clear();
    for (const RoomInfo& info : changed) {
      if (info.removed) {
        lobbyRooms.erase(info.name);
      } else {
        lobbyRooms[info.name] = info;
      }
    }
    roomList.clear();
    for (const auto& [name, info] : lobbyRooms) roomList.push_back(info);
    // Listeners get the changed entries only, removed ones included with their flag set; the
    // complete list is what RoomList() returns.
    Emit([&](NetListener& l) { l.OnRoomListUpdate(changed); });
  }

  // `localActor` must already hold the right number, because isLocal is worked out from it. The
  // caller sets isMaster, as that depends on the room.
  bool DecodePlayer(const wire::PlayerWire& wirePlayer, NetPlayer& out) {
    out.actorNumber = wirePlayer.actor;
    out.nickName = wirePlayer.nickName;
    out.isInactive = wirePlayer.inactive != 0;
    out.isLocal = wirePlayer.actor == localActor;
    return wire::DecodeProps(wirePlayer.props, &types, out.properties);
  }

  void OnJoinedRoom(std::span<const uint8_t> packet) {
    wire::JoinedRoomMsg m;
    if (!wire::Decode(packet, m)) return Dropped("joined room");
    // Only an open request can be answered. The room is then built in a local variable and moved
    // into place once everything has decoded, so a bad packet leaves no half-filled room.
    if (state != ENetClientState::JoiningRoom) return;
    NetRoom joined;
    joined.name = m.name;
    joined.maxPlayers = m.maxPlayers;
    joined.isOpen = (m.flags & wire::kRoomOpen) != 0;
    joined.isVisible = (m.flags & wire::kRoomVisible) != 0;
    joined.cleanupCacheOnLeave = (m.flags & wire::kRoomCleanup) != 0;
    joined.playerTtlMs = m.playerTtlMs;
    joined.emptyRoomTtlMs = m.emptyRoomTtlMs;
    joined.lobbyProperties = m.lobbyKeys;
    joined.masterOnlyProperties = m.masterOnlyKeys;
    joined.levelIndex = m.levelIndex;
    joined.masterActor = m.masterActor;
    int previousActor = localActor;
    // Set ahead of the player loop because DecodePlayer compares with it; it is put back below if
    // the contents turn out unusable.
    localActor = m.localActor;
    bool ok = wire::DecodeProps(m.roomProps, &types, joined.properties);
    for (const wire::PlayerWire& p : m.players) {
      NetPlayer player;
      ok = ok && DecodePlayer(p, player);
      player.isMaster = player.actorNumber == joined.masterActor;
      joined.players[player.actorNumber] = std::move(player);
    }
    // A room that does not list the local player is rejected too, since later code looks up the
    // local actor among the players.
    if (!ok || !joined.players.count(localActor)) {
      localActor = previousActor;
      return Dropped("joined room contents");
    }
    // Views left from before (a drop, a room left without leaving) are stale now; the cache follows.
    ForgetViews();
    // Entering a room leaves the lobby; a failed join keeps it.
    LeaveLobbyQuietly();
    room = std::move(joined);
    epoch = m.epoch;
    // The server says where to go on numbering, so a returning actor does not reuse the ids of its
    // objects that are still in the room. Serials start at 1 at the lowest, and room objects above
    // the scene views.
    nextViewSerial = std::max<uint32_t>(1, m.nextViewSerial);
    nextRoomViewSerial = std::max<uint32_t>(NetViewId::MaxSceneView + 1, m.nextRoomViewSerial);
    lastStreamSequence.clear();
    // Noted at the moment of entering, so that a connection lost at any later time can be followed
    // by ReconnectAndRejoin.
    rejoinRoom = room->name;
    rejoinActor = localActor;
    rejoinKey = m.rejoinKey;
    state = ENetClientState::InRoom;
    if (m.created) Emit([](NetListener& l) { l.OnCreatedRoom(); });
    // A listener may leave the room or disconnect inside the previous callback, so each later one
    // is sent only if the client is still in the room.
    if (InRoomNow()) Emit([](NetListener& l) { l.OnJoinedRoom(); });
    if (InRoomNow() && room->levelIndex >= 0) {
      int level = room->levelIndex;
      Emit([&](NetListener& l) { l.OnLevelLoad(level); });
    }
  }

  bool InRoomNow() const { return state == ENetClientState::InRoom && room.has_value(); }

  void LeaveLobbyQuietly() {
    inLobby = false;
    lobbyRooms.clear();
    roomList.clear();
  }

  void OnJoinFailed(std::span<const uint8_t> packet) {
    wire::JoinFailedMsg m;
    if (!wire::Decode(packet, m)) return Dropped("join failed");
    // The failure returns the client to ConnectedToMaster before the callback, so a listener can
    // try another room from inside it.
    if (state != ENetClientState::JoiningRoom) return;
    state = ENetClientState::ConnectedToMaster;
    if (m.wasCreate) {
      Emit([&](NetListener& l) { l.OnCreateRoomFailed(m.code, m.message); });
    } else {
      Emit([&](NetListener& l) { l.OnJoinRoomFailed(m.code, m.message); });
    }
  }

  void OnLeftRoom(std::span<const uint8_t> packet) {
    wire::LeftRoomMsg m;
    if (!wire::Decode(packet, m)) return Dropped("left room");
    if (state != ENetClientState::LeavingRoom) return;
    state = ENetClientState::ConnectedToMaster;
    // LeaveRoom kept the views until the server confirmed; now listeners get OnDestroy for each
    // one before OnLeftRoom.
    ForgetViews();
    Emit([](NetListener& l) { l.OnLeftRoom(); });
  }

  void OnPlayerJoined(std::span<const uint8_t> packet) {
    wire::PlayerJoinedMsg m;
    NetPlayer player;
    if (!wire::Decode(packet, m) || !DecodePlayer(m.player, player)) return Dropped("player joined");
    player.isInactive = false;
    player.isMaster = player.actorNumber == room->masterActor;
    // Taken before the player is entered: an actor that returns from being inactive gets its
    // objects back from the master, and ReportControlChanges finds those by comparing.
    Controllers before = TakeControllers();
    room->players[player.actorNumber] = player;
    Emit([&](NetListener& l) { l.OnPlayerEnteredRoom(player); });
    ReportControlChanges(before);
  }

  void OnPlayerLeft(std::span<const uint8_t> packet) {
    wire::PlayerLeftMsg m;
    if (!wire::Decode(packet, m)) return Dropped("player left");
    auto it = room->players.find(m.actor);
    if (it == room->players.end()) return;
    // A copy, because the entry may be erased before listeners are given the player. An inactive
    // player stays in the list and can come back; the others are removed.
    NetPlayer player = it->second;
    player.isInactive = m.inactive != 0;
    Controllers before = TakeControllers();
    if (player.isInactive) {
      it->second.isInactive = true;
    } else {
      room->players.erase(it);
    }
    Emit([&](NetListener& l) { l.OnPlayerLeftRoom(player); });
    ReportControlChanges(before);
  }

  void OnMasterChanged(std::span<const uint8_t> packet) {
    wire::MasterChangedMsg m;
    if (!wire::Decode(packet, m)) return Dropped("master changed");
    // A master that is not in the room, or already is master, changes nothing. This also keeps the
    // lookup through operator[] below from adding an empty player.
    if (!room->players.count(m.actor) || m.actor == room->masterActor) return;
    Controllers before = TakeControllers();
    room->masterActor = m.actor;
    for (auto& [number, player] : room->players) player.isMaster = number == m.actor;
    NetPlayer master = room->players[m.actor];
    Emit([&](NetListener& l) { l.OnMasterClientSwitched(master); });
    ReportControlChanges(before);
  }

  /// The controller of every known view, to tell afterwards whose control moved.
  using Controllers = std::vector<std::pair<int, int>>;

  Controllers TakeControllers() const {
    Controllers controllers;
    controllers.reserve(views.size());
    // Stores ids and owners rather than pointers, since callbacks may destroy views before the
    // comparison is made.
    for (const auto& [id, view] : views) controllers.emplace_back(id, OwnerOf(id));
    return controllers;
  }

  void ReportControlChanges(const Controllers& before) {
    for (const auto& [id, previous] : before) {
      // A callback may have left the room or destroyed the view.
      if (!InRoomNow() || !views.count(id)) continue;
      int now = OwnerOf(id);
      if (now != previous) Emit([&](NetListener& l) { l.OnOwnerChanged(id, now, previous); });
    }
  }

  void OnRoomPropsChanged(std::span<const uint8_t> packet) {
    wire::RoomPropsChangedMsg m;
    NetProperties changed;
    if (!wire::Decode(packet, m) || !wire::DecodeProps(m.props, &types, changed)) return Dropped("room properties");
    // This is where a room property change takes effect online, including the local player's own:
    // SetRoomProperties only sends the request.
    ApplyProps(room->properties, changed);
    Emit([&](NetListener& l) { l.OnRoomPropertiesUpdate(changed); });
  }

  void OnPlayerPropsChanged(std::span<const uint8_t> packet) {
    wire::PlayerPropsChangedMsg m;
    NetProperties changed;
    if (!wire::Decode(packet, m) || !wire::DecodeProps(m.props, &types, changed)) return Dropped("player properties");
    auto it = room->players.find(m.actor);
    if (it == room->players.end()) return;
    ApplyProps(it->second.properties, changed);
    // Keeps the copy used outside rooms in step, so the next create or join sends the current
    // properties.
    if (m.actor == localActor) ApplyProps(outsidePlayer.properties, changed);
    NetPlayer player = it->second;
    Emit([&](NetListener& l) { l.OnPlayerPropertiesUpdate(player, changed); });
  }

  void OnRoomFlagsChanged(std::span<const uint8_t> packet) {
    wire::RoomFlagsChangedMsg m;
    if (!wire::Decode(packet, m)) return Dropped("room flags");
    room->isOpen = (m.flags & wire::kRoomOpen) != 0;
    room->isVisible = (m.flags & wire::kRoomVisible) != 0;
  }

  void OnInstantiate(std::span<const uint8_t> packet) {
    wire::InstantiateMsg m;
    NetViewInfo view;
    // Besides being readable, the id has to be positive and must contain the creator the message
    // names; ownership is later worked out from the id alone.
    if (!wire::Decode(packet, m) || !wire::DecodeValues(m.data, &types, view.data) || m.viewId <= 0 ||
        m.creator != NetViewId::CreatorOf(m.viewId)) {
      return Dropped("instantiate");
    }
    view.viewId = m.viewId;
    view.creatorActor = m.creator;
    view.templateName = m.templateName;
    view.position = m.pose.position;
    view.rotation = m.pose.rotation;
    view.group = m.group;
    view.serverTime = m.serverTime;
    // An object created under this actor's or the room's numbers moves the counter past it. If
    // serial 7 arrives while the counter is at 3, the next one given out is 8, so no id is used
    // twice.
    uint32_t serial = static_cast<uint32_t>(m.viewId % NetViewId::PerActor);
    if (m.creator == 0) nextRoomViewSerial = std::max(nextRoomViewSerial, serial + 1);
    if (m.creator == localActor) nextViewSerial = std::max(nextViewSerial, serial + 1);
    // A new object starts a new stream, so its first message must not be measured against the
    // sequence of an earlier object with the same id.
    lastStreamSequence.erase(view.viewId);
    views[view.viewId] = view;
    Emit([&](NetListener& l) { l.OnInstantiate(view); });
  }

  void OnDestroy(std::span<const uint8_t> packet) {
    wire::DestroyMsg m;
    if (!wire::Decode(packet, m)) return Dropped("destroy");
    ForgetView(m.viewId);
  }

  void OnRpc(std::span<const uint8_t> packet) {
    wire::RpcMsg m;
    NetRpcCall call;
    if (!wire::Decode(packet, m) || !wire::DecodeValues(m.args, &types, call.args)) return Dropped("call");
    call.viewId = m.viewId;
    call.method = m.method;
    call.senderActor = m.sender;
    call.serverTime = m.serverTime;
    Emit([&](NetListener& l) { l.OnRpc(call); });
  }

  void OnStream(std::span<const uint8_t> packet) {
    wire::StreamMsg m;
    if (!wire::Decode(packet, m)) return Dropped("stream");
    DeliverStream(m);
  }

  void OnStreamBatch(std::span<const uint8_t> packet) {
    wire::StreamBatchMsg m;
    if (!wire::Decode(packet, m)) return Dropped("stream batch");
    for (const wire::StreamMsg& entry : m.entries) {
      // A callback may have left the room.
      if (!InRoomNow()) return;
      DeliverStream(entry);
    }
  }

  void DeliverStream(const wire::StreamMsg& m) {
    // Late packets of an earlier room, or a stream that overtook its view's instantiation.
    if (m.epoch != epoch || (!NetViewId::IsSceneView(m.viewId) && !views.count(m.viewId))) return;
    // Written before control passed on (it crossed the hand-over on the wire), or forged.
    if (m.sender != OwnerOf(m.viewId)) {
      ++stats.foreignStreams;
      return;
    }
    // The first message for a view is accepted whatever its number. After that the number must
    // rise: following 5, a 7 is delivered, then a late 6 or a second 7 is counted as stale and
    // dropped.
    auto [it, first] = lastStreamSequence.emplace(m.viewId, m.sequence);
    if (!first) {
      if (m.sequence <= it->second) {
        ++stats.staleStreams;
        return;
      }
      it->second = m.sequence;
    }
    NetStreamMessage message{m.viewId, m.sender, m.sendTime, m.payload};
    Emit([&](NetListener& l) { l.OnStream(message); });
  }

  void OnLevelLoad(std::span<const uint8_t> packet) {
    wire::LevelLoadMsg m;
    if (!wire::Decode(packet, m) || m.levelIndex < 0) return Dropped("level load");
    // Stored before the callback, so CurrentRoom() already shows the new level to listeners.
    room->levelIndex = m.levelIndex;
    Emit([&](NetListener& l) { l.OnLevelLoad(m.levelIndex); });
  }

  void OnRequestRefused(std::span<const uint8_t> packet) {
    wire::RequestRefusedMsg m;
    if (!wire::Decode(packet, m)) return Dropped("refusal");
    NetRefusal refusal{RefusedRequestName(static_cast<EOp>(m.request)), m.viewId, m.method, {}};
    // Arguments that do not read (an unknown custom type) leave the refusal without them.
    if (!wire::DecodeValues(m.args, &types, refusal.args)) refusal.args.clear();
    Emit([&](NetListener& l) { l.OnRequestRefused(refusal); });
  }

  static const char* RefusedRequestName(EOp op) {
    switch (op) {
      case EOp::SetRoomProps: return "room properties";
      case EOp::SetPlayerProps: return "player properties";
      case EOp::SetRoomFlags: return "room flags";
      case EOp::InstantiateReq: return "instantiate";
      case EOp::DestroyReq: return "destroy";
      case EOp::RpcReq: return "call";
      case EOp::ClearRpcsReq: return "clear calls";
      case EOp::LoadLevelReq: return "load level";
      default: return "request";
    }
  }

  // [SECTION] Views

  void ForgetView(int viewId) {
    // An unknown id ends here, so a view destroyed locally and then again by a server message
    // gives one OnDestroy. The writer and the sequence go with the view, before listeners are
    // called.
    if (!views.erase(viewId)) return;
    writers.erase(viewId);
    lastStreamSequence.erase(viewId);
    Emit([&](NetListener& l) { l.OnDestroy(viewId); });
  }

  void ForgetViews() {
    // The ids are copied first because ForgetView erases from the map, and its callbacks may
    // destroy further views. One that is already gone is skipped by ForgetView.
    std::vector<int> ids;
    for (const auto& [id, view] : views) ids.push_back(id);
    for (int id : ids) ForgetView(id);
  }

  // Control is not stored but derived from the id and the current players, so it moves as soon as
  // the master changes or an owner leaves or returns. Without a room the result is 0.
  int OwnerOf(int viewId) const {
    if (!room) return 0;
    if (NetViewId::IsRoomView(viewId)) return room->masterActor;
    int creator = NetViewId::CreatorOf(viewId);
    // A dropped owner's objects are the master's until it comes back, as on the server.
    auto owner = room->players.find(creator);
    return owner != room->players.end() && !owner->second.isInactive ? creator : room->masterActor;
  }

  int Instantiate(std::string_view templateName, NetVec3 position, NetQuat rotation, uint8_t group,
                  const std::vector<NetValue>& data, bool roomObject) {
    // All refusals return 0, which is not a valid view id. On success the object exists locally at
    // once, and OnInstantiate has been called before this returns.
    if (!InRoomNow() || templateName.empty() || templateName.size() > wire::kMaxTemplateLength) return 0;
    if (!Finite(position) || !Finite(rotation)) return 0;
    if (roomObject && room->masterActor != localActor) return 0;
    uint32_t& serial = roomObject ? nextRoomViewSerial : nextViewSerial;
    // Serials must stay below PerActor, or the id would run into the range of the next actor. When
    // they are used up, creation fails for the rest of the stay.
    if (serial >= static_cast<uint32_t>(NetViewId::PerActor)) return 0;
    wire::InstantiateReqMsg request;
    // Encoded before the serial is taken, so values that cannot be sent do not use up an id.
    if (!wire::EncodeValues(data, &types, request.data)) return 0;
    int creator = roomObject ? 0 : localActor;
    // The creator sits in the multiples of PerActor: actor 2 with serial 5 gets 2 * PerActor + 5,
    // and a room object with creator 0 gets just its serial. OnInstantiate undoes this with a
    // remainder.
    request.viewId = creator * NetViewId::PerActor + static_cast<int>(serial++);
    request.templateName = std::string(templateName);
    request.pose = wire::Pose{position, rotation};
    request.group = group;
    if (!offline && !SendMsg(request)) return 0;

    NetViewInfo view;
    view.viewId = request.viewId;
    view.creatorActor = creator;
    view.templateName = request.templateName;
    view.position = position;
    view.rotation = rotation;
    view.group = group;
    view.data = data;
    view.serverTime = ServerTime();
    views[view.viewId] = view;
    Emit([&](NetListener& l) { l.OnInstantiate(view); });
    return view.viewId;
  }

  // [SECTION] Streams and time

  void SendStreams(double now) {
    // At 10 sends per second the interval is 0.1 s. Last send 1.00, now 1.13: the mark becomes
    // 1.10, so the next is due at 1.20 and not 1.23. After a stall until 6.0 it becomes 5.9, so
    // the missed sends are not made up.
    double interval = 1.0 / sendRate;
    if (!InRoomNow() || offline || now - lastStreamSend < interval) return;
    // Keeps the average rate even when frames do not fall on the interval; never sends in bursts.
    lastStreamSend = std::max(lastStreamSend + interval, now - interval);
    std::vector<int> ids;
    // Iterates over copied ids because the writer callbacks may change the map.
    for (const auto& [id, writer] : writers) ids.push_back(id);
    std::vector<uint8_t> payload;
    // Unreliable updates go out together, a packet per MTU rather than one per object.
    std::vector<std::vector<uint8_t>> batchPayloads;
    wire::StreamBatchReqMsg batch;
    size_t batchBytes = 0;
    // A single update goes as a plain stream message, several as a batch, none as nothing. The
    // entries refer to the buffers in `batchPayloads`, so both are cleared together, after
    // sending.
    auto flush = [&] {
      if (batch.entries.size() == 1) SendMsg(batch.entries[0], ETransportDelivery::Unsequenced);
      if (batch.entries.size() > 1) SendMsg(batch, ETransportDelivery::Unsequenced);
      batch.entries.clear();
      batchPayloads.clear();
      batchBytes = 0;
    };
    for (int id : ids) {
      // A writer may leave the room or clear writers; look each one up again.
      auto it = writers.find(id);
      if (!InRoomNow() || it == writers.end() || OwnerOf(id) != localActor) continue;
      // Views other than scene views must exist first; without the check, receivers could get a
      // stream for an object they do not know. The writer stays registered and starts sending once
      // its view is there and under local control.
      if (!NetViewId::IsSceneView(id) && !views.count(id)) continue;
      payload.clear();
      // A writer skips this round by returning false or by writing nothing. No sequence number is
      // spent on that.
      if (!it->second.write || !it->second.write(payload) || payload.empty()) continue;
      it = writers.find(id);
      if (it == writers.end()) continue;
      // Reliable streams are sent one by one on the reliable path and do not join the batch.
      if (it->second.delivery == EStreamDelivery::Reliable) {
        SendMsg(wire::StreamReqMsg{id, ++it->second.sequence, ServerTime(), payload}, ETransportDelivery::Reliable);
        continue;
      }
      // Each entry counts as its payload plus 22 bytes, so a payload of 100 counts as 122. The
      // batch is sent before an entry that would exceed the limit; an entry too large for any
      // batch still goes, alone.
      size_t entryBytes = payload.size() + 22;
      if (!batch.entries.empty() &&
          (batchBytes + entryBytes > wire::kStreamBatchBytes || batch.entries.size() >= wire::kMaxStreamsPerBatch)) {
        flush();
      }
      // The inner buffers keep their place when the list grows, so the entries' views stay valid.
      batchPayloads.push_back(payload);
      batch.entries.push_back(wire::StreamReqMsg{id, ++it->second.sequence, ServerTime(), batchPayloads.back()});
      batchBytes += entryBytes;
    }
    flush();
  }

  double ServerTime() const {
    // If a new sample moves the offset back, the clock stands still until the real time has caught
    // up. Offline, the time runs from the moment offline mode began.
    double t = offline ? Now() - offlineStart : Now() + timeOffset;
    // Never backwards, whatever a new sample says.
    lastServerTime = std::max(lastServerTime, t);
    return lastServerTime;
  }

  // Handles one phase at a time: region probing, then waiting for a welcome, then the live
  // connection. It may lose the connection, so Service() flushes afterwards and relies on no
  // connection state here.
  void RunTimers(double now) {
    if (state == ENetClientState::PingingRegions) {
      if (ProbesDone() || (now - probeStarted) * 1000.0 >= settings.regionPingTimeoutMs) FinishProbes();
      return;
    }
    // Measured from the start of the latest connection attempt, so each redirect gets the full
    // connect timeout again.
    if ((state == ENetClientState::Connecting || redirecting) &&
        (now - connectStarted) * 1000.0 >= settings.connectTimeoutMs) {
      Log("no answer from " + serverHost + ":" + std::to_string(serverPort));
      return LoseConnection(EDisconnectCause::ExceptionOnConnect);
    }
    // Before the greeting, the connect timeout above is the one that counts; silence is not judged
    // and neither pings nor streams are sent.
    if (!greeted) return;
    // A long gap between Service calls was this client not listening, not the server being silent.
    if (now - lastServiced > 1.0) lastHeard = now;
    // The server acknowledging our traffic is the server being there, though it may have nothing
    // to say: a master whose room sends it nothing hears only the time pongs, and a jittery link
    // thins those (they are unreliable) until none gets through for seconds.
    if (transport.SinceAcknowledgedMs(serverPeer) < kAcknowledgedRecentlyMs) lastHeard = now;
    lastServiced = now;
    if ((now - lastHeard) * 1000.0 >= settings.disconnectTimeoutMs)
      return LoseConnection(EDisconnectCause::ClientTimeout);
    // The welcome is the first sample, so four answered pings end the quick phase and the slower
    // interval from the settings takes over.
    double interval = timeSampleCount < kQuickTimeSamples ? kQuickTimePingSeconds : settings.timePingSeconds;
    if (now - lastTimePing >= interval) {
      lastTimePing = now;
      SendMsg(wire::TimePingMsg{now}, ETransportDelivery::Unsequenced);
    }
    SendStreams(now);
  }
};

// [SECTION] NetClient

NetClient::NetClient(NetClientSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Impl is a complete type at this point, which deleting it requires, so the destructor is
// defaulted here.
NetClient::~NetClient() = default;

// Null and a listener that is already registered are ignored, so an event reaches each listener
// once.
void NetClient::AddListener(NetListener* listener) {
  auto& list = impl_->listeners;
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

// May be called from inside a callback: Emit checks the live list before each call, so the removed
// listener gets nothing more in that round.
void NetClient::RemoveListener(NetListener* listener) {
  auto& list = impl_->listeners;
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// Has to be called regularly, as nothing here runs on its own. Pending outcomes and background
// pings come before the early return because they are also needed offline or with the transport
// closed, for example to report that opening it failed.
void NetClient::Service() {
  Impl& s = *impl_;
  s.RunPending();
  s.ServiceBackgroundPings();
  if (s.offline || !s.transport.IsOpen()) return;
  s.Poll();
  s.DispatchInbox();
  // Tested again because polling or a callback may have closed the connection.
  if (s.transport.IsOpen()) {
    s.RunTimers(s.Now());
    s.transport.Flush();
  }
}

bool NetClient::ConnectToRegion(std::string_view code) {
  const Region* region = impl_->settings.regions.Find(code);
  if (!region) {
    impl_->Log("unknown region \"" + std::string(code) + "\"");
    return false;
  }
  return impl_->StartConnect(region->host, region->port, region->code, Impl::EAfterWelcome::Report);
}

bool NetClient::ConnectToBestRegion() { return impl_->StartProbes(); }

bool NetClient::ConnectToAddress(const std::string& host, uint16_t port) {
  return impl_->StartConnect(host, port, "", Impl::EAfterWelcome::Report);
}

// Takes effect at once, while OnDisconnected follows from the next Service(), so the caller is not
// called back from inside this method. With nothing open, nothing is reported. Views and rejoin
// data remain.
void NetClient::Disconnect() {
  Impl& s = *impl_;
  if (s.offline) {
    s.offline = false;
    s.room.reset();
    s.state = ENetClientState::Disconnected;
    s.Later([&s] { s.Emit([](NetListener& l) { l.OnDisconnected(EDisconnectCause::DisconnectByClientLogic); }); });
    return;
  }
  if (!s.transport.IsOpen()) return;
  if (s.serverPeer) s.transport.DisconnectNow(s.serverPeer, static_cast<uint32_t>(wire::EDisconnectCode::ByClient));
  s.transport.Close();
  s.ResetConnection();
  s.state = ENetClientState::Disconnected;
  s.Later([&s] { s.Emit([](NetListener& l) { l.OnDisconnected(EDisconnectCause::DisconnectByClientLogic); }); });
}

// Can be switched on only while disconnected. Switching it off drops the offline room at once and,
// unlike Disconnect, queues no OnDisconnected.
bool NetClient::SetOfflineMode(bool offline) {
  Impl& s = *impl_;
  if (offline == s.offline) return true;
  if (offline) {
    if (s.state != ENetClientState::Disconnected) return false;
    s.StartOffline();
    return true;
  }
  s.offline = false;
  s.room.reset();
  s.localActor = 0;
  s.state = ENetClientState::Disconnected;
  return true;
}

bool NetClient::OfflineMode() const { return impl_->offline; }
ENetClientState NetClient::State() const { return impl_->state; }

// False during the steps in between (connecting, joining, leaving), when room and lobby requests
// would be refused.
bool NetClient::IsConnectedAndReady() const {
  auto state = impl_->state;
  return state == ENetClientState::ConnectedToMaster || state == ENetClientState::InRoom;
}

const std::string& NetClient::CurrentRegion() const { return impl_->region; }
const std::vector<RegionPing>& NetClient::RegionPings() const { return impl_->regionPings; }

bool NetClient::PingRegions() { return impl_->StartBackgroundPings(); }

bool NetClient::PingingRegions() const { return impl_->pingTransport.IsOpen(); }

void NetClient::SetNickName(std::string nickName) {
  // Longer names are cut to the limit, counted in bytes. Only the player outside rooms is renamed:
  // a room already joined keeps the old name, and the next create or join sends the new one.
  if (nickName.size() > wire::kMaxNickLength) nickName.resize(wire::kMaxNickLength);
  impl_->outsidePlayer.nickName = std::move(nickName);
}

const std::string& NetClient::NickName() const { return impl_->outsidePlayer.nickName; }
const std::string& NetClient::GameVersion() const { return impl_->settings.gameVersion; }

// [SECTION] Lobby

bool NetClient::JoinLobby() {
  Impl& s = *impl_;
  if (s.state != ENetClientState::ConnectedToMaster) return false;
  if (s.offline) {
    s.Later([&s] {
      s.inLobby = true;
      s.Emit([](NetListener& l) { l.OnJoinedLobby(); });
    });
    return true;
  }
  return s.SendMsg(wire::JoinLobbyMsg{});
}

bool NetClient::LeaveLobby() {
  Impl& s = *impl_;
  if (s.state != ENetClientState::ConnectedToMaster || !s.inLobby) return false;
  if (s.offline) {
    s.inLobby = false;
    s.Later([&s] { s.Emit([](NetListener& l) { l.OnLeftLobby(); }); });
    return true;
  }
  return s.SendMsg(wire::LeaveLobbyMsg{});
}

bool NetClient::InLobby() const { return impl_->inLobby; }
const std::vector<RoomInfo>& NetClient::RoomList() const { return impl_->roomList; }

// [SECTION] Rooms

bool NetClient::CreateRoom(const RoomOptions& options) {
  Impl& s = *impl_;
  // All checks and the encoding run before the offline branch, so options that a server connection
  // would refuse here are refused offline too. The state changes only after the request was sent,
  // so a false result leaves the client able to try again.
  if (s.state != ENetClientState::ConnectedToMaster || options.name.size() > wire::kMaxRoomNameLength) return false;
  wire::CreateRoomMsg request;
  request.name = options.name;
  request.nickName = s.outsidePlayer.nickName;
  request.maxPlayers = options.maxPlayers;
  request.flags =
      static_cast<uint8_t>((options.isOpen ? wire::kRoomOpen : 0) | (options.isVisible ? wire::kRoomVisible : 0) |
                           (options.cleanupCacheOnLeave ? wire::kRoomCleanup : 0));
  request.playerTtlMs = options.playerTtlMs;
  request.emptyRoomTtlMs = options.emptyRoomTtlMs;
  request.lobbyKeys = options.lobbyProperties;
  request.masterOnlyKeys = options.masterOnlyProperties;
  request.masterOnlyMethods = options.masterOnlyMethods;
  request.ownerOnlyMethods = options.ownerOnlyMethods;
  // Four lists share one limit on their length, and every key or method name in them must pass
  // ValidKey. One bad name refuses the whole request.
  if (request.lobbyKeys.size() > wire::kMaxKeysPerList || request.masterOnlyKeys.size() > wire::kMaxKeysPerList ||
      request.masterOnlyMethods.size() > wire::kMaxKeysPerList ||
      request.ownerOnlyMethods.size() > wire::kMaxKeysPerList)
    return false;
  for (const auto& method : request.masterOnlyMethods) {
    if (!wire::ValidKey(method)) return false;
  }
  for (const auto& method : request.ownerOnlyMethods) {
    if (!wire::ValidKey(method)) return false;
  }
  for (const auto& key : request.lobbyKeys) {
    if (!wire::ValidKey(key)) return false;
  }
  for (const auto& key : request.masterOnlyKeys) {
    if (!wire::ValidKey(key)) return false;
  }
  if (!wire::EncodeProps(options.customProperties, &s.types, request.roomProps) ||
      !wire::EncodeProps(s.outsidePlayer.properties, &s.types, request.playerProps)) {
    return false;
  }
  if (s.offline) {
    s.EnterLocalRoom(options.name, options, true);
    return true;
  }
  if (!s.SendRoomRequest(request)) return false;
  s.state = ENetClientState::JoiningRoom;
  return true;
}

bool NetClient::JoinRoom(std::string_view name) {
  Impl& s = *impl_;
  if (s.state != ENetClientState::ConnectedToMaster || name.empty() || name.size() > wire::kMaxRoomNameLength)
    return false;
  wire::JoinRoomMsg request;
  request.name = std::string(name);
  request.nickName = s.outsidePlayer.nickName;
  if (!wire::EncodeProps(s.outsidePlayer.properties, &s.types, request.playerProps)) return false;
  if (s.offline) {
    // Offline, a room of the requested name is made up with default options. Listeners get
    // OnJoinedRoom but not OnCreatedRoom.
    s.EnterLocalRoom(request.name, RoomOptions{}, false);
    return true;
  }
  if (!s.SendRoomRequest(request)) return false;
  s.state = ENetClientState::JoiningRoom;
  return true;
}

bool NetClient::LeaveRoom(bool becomeInactive) {
  Impl& s = *impl_;
  if (!s.InRoomNow()) return false;
  // Leaving for good forgets the room and actor, so a later ReconnectAndRejoin refuses. Leaving as
  // inactive keeps them for coming back.
  if (!becomeInactive) {
    s.rejoinRoom.clear();
    s.rejoinActor = 0;
  }
  // The room is gone from this moment, and room events still on their way are ignored. The views
  // stay until the server confirms and are destroyed just before OnLeftRoom.
  s.room.reset();
  s.localActor = 0;
  if (s.offline) {
    s.state = ENetClientState::ConnectedToMaster;
    s.Later([&s] {
      s.ForgetViews();
      s.Emit([](NetListener& l) { l.OnLeftRoom(); });
    });
    return true;
  }
  s.state = ENetClientState::LeavingRoom;
  return s.SendMsg(wire::LeaveRoomMsg{static_cast<uint8_t>(becomeInactive ? 1 : 0)});
}

bool NetClient::ReconnectAndRejoin() {
  Impl& s = *impl_;
  if (s.offline || s.state != ENetClientState::Disconnected || s.rejoinRoom.empty() || s.rejoinActor == 0 ||
      s.serverHost.empty()) {
    return false;
  }
  // The stored address is that of the last server used, redirects included, so the attempt goes to
  // the server that had the room.
  return s.StartConnect(s.serverHost, s.serverPort, s.region, Impl::EAfterWelcome::Rejoin);
}

bool NetClient::InRoom() const { return impl_->InRoomNow(); }

// The pointer leads into the client's own state and holds only while the client stays in this
// room, so do not keep it across Service().
const NetRoom* NetClient::CurrentRoom() const { return impl_->InRoomNow() ? &*impl_->room : nullptr; }

const NetPlayer& NetClient::LocalPlayer() const {
  const Impl& s = *impl_;
  if (s.InRoomNow()) {
    // In a room the room's own entry is returned, outside it the separate outside player. The
    // reference can therefore change its target on entering or leaving.
    if (const NetPlayer* player = s.room->Player(s.localActor)) return *player;
  }
  return s.outsidePlayer;
}

int NetClient::LocalActorNumber() const { return impl_->InRoomNow() ? impl_->localActor : 0; }

bool NetClient::IsMasterClient() const { return impl_->InRoomNow() && impl_->room->masterActor == impl_->localActor; }

bool NetClient::SetRoomProperties(const NetProperties& properties) {
  Impl& s = *impl_;
  if (!s.InRoomNow() || properties.empty()) return false;
  // For a client that is not master, one master-only key refuses the whole update, so a change is
  // not applied in part.
  if (!IsMasterClient()) {
    for (const auto& [key, value] : properties) {
      const auto& masterOnly = s.room->masterOnlyProperties;
      if (std::find(masterOnly.begin(), masterOnly.end(), key) != masterOnly.end()) return false;
    }
  }
  wire::SetRoomPropsMsg request;
  if (!wire::EncodeProps(properties, &s.types, request.props)) return false;
  if (!s.offline) return s.SendMsg(request);
  // Offline, the values change at once and the callback follows from the next Service(), if the
  // client is still in the room.
  ApplyProps(s.room->properties, properties);
  s.Later([&s, properties] {
    if (s.InRoomNow()) s.Emit([&](NetListener& l) { l.OnRoomPropertiesUpdate(properties); });
  });
  return true;
}

bool NetClient::SetPlayerProperties(const NetProperties& properties) {
  Impl& s = *impl_;
  if (properties.empty()) return false;
  wire::SetPlayerPropsMsg request;
  if (!wire::EncodeProps(properties, &s.types, request.props)) return false;
  // Outside a room there is nobody to tell: the change is kept, without a callback, and goes out
  // with the next create or join.
  if (!s.InRoomNow()) {
    ApplyProps(s.outsidePlayer.properties, properties);
    return true;
  }
  if (!s.offline) return s.SendMsg(request);
  ApplyProps(s.outsidePlayer.properties, properties);
  ApplyProps(s.room->players[s.localActor].properties, properties);
  s.Later([&s, properties] {
    if (!s.InRoomNow()) return;
    NetPlayer player = s.room->players[s.localActor];
    s.Emit([&](NetListener& l) { l.OnPlayerPropertiesUpdate(player, properties); });
  });
  return true;
}

namespace {

// Shared by the open and visible switches. Only the master may change them; offline the room is
// changed directly and no callback follows.
bool SetRoomFlag(NetClient& client, NetRoom* room, bool offline, uint8_t bit, bool value,
                 const std::function<bool(const wire::SetRoomFlagsMsg&)>& send) {
  if (!room || !client.IsMasterClient()) return false;
  if (offline) {
    (bit == wire::kRoomOpen ? room->isOpen : room->isVisible) = value;
    return true;
  }
  // The first value names the flag to change, the second gives its new state: closing a room sends
  // {kRoomOpen, 0}, which leaves visibility out of it.
  return send(wire::SetRoomFlagsMsg{bit, static_cast<uint8_t>(value ? bit : 0)});
}

}  // namespace

bool NetClient::SetRoomOpen(bool open) {
  Impl& s = *impl_;
  NetRoom* room = s.InRoomNow() ? &*s.room : nullptr;
  return SetRoomFlag(*this, room, s.offline, wire::kRoomOpen, open, [&](const auto& m) { return s.SendMsg(m); });
}

bool NetClient::SetRoomVisible(bool visible) {
  Impl& s = *impl_;
  NetRoom* room = s.InRoomNow() ? &*s.room : nullptr;
  return SetRoomFlag(*this, room, s.offline, wire::kRoomVisible, visible, [&](const auto& m) { return s.SendMsg(m); });
}

// [SECTION] Network objects

int NetClient::Instantiate(std::string_view templateName, NetVec3 position, NetQuat rotation, uint8_t group,
                           const std::vector<NetValue>& data) {
  return impl_->Instantiate(templateName, position, rotation, group, data, false);
}

int NetClient::InstantiateRoomObject(std::string_view templateName, NetVec3 position, NetQuat rotation, uint8_t group,
                                     const std::vector<NetValue>& data) {
  return impl_->Instantiate(templateName, position, rotation, group, data, true);
}

bool NetClient::Destroy(int viewId) {
  Impl& s = *impl_;
  if (!s.InRoomNow() || !s.views.count(viewId)) return false;
  // The controller may destroy its own objects, and the master those of everyone. The view is
  // removed here right after sending; a destroy message for it coming back later finds nothing and
  // is ignored.
  if (!IsMine(viewId) && !IsMasterClient()) return false;
  if (!s.offline && !s.SendMsg(wire::DestroyReqMsg{viewId})) return false;
  s.ForgetView(viewId);
  return true;
}

// Clears the views on this client only: listeners get OnDestroy for each, and nothing is sent.
void NetClient::DestroyAllLocal() { impl_->ForgetViews(); }

// The pointer stays valid until the view is destroyed; other views coming and going do not move
// it.
const NetViewInfo* NetClient::FindView(int viewId) const {
  auto it = impl_->views.find(viewId);
  return it == impl_->views.end() ? nullptr : &it->second;
}

int NetClient::OwnerOf(int viewId) const { return impl_->OwnerOf(viewId); }

bool NetClient::IsMine(int viewId) const { return impl_->InRoomNow() && impl_->OwnerOf(viewId) == impl_->localActor; }

// [SECTION] Remote calls

bool NetClient::Rpc(int viewId, std::string_view method, ERpcTarget target, const std::vector<NetValue>& args) {
  Impl& s = *impl_;
  if (!s.InRoomNow() || viewId <= 0 || method.empty() || method.size() > wire::kMaxMethodLength) return false;
  wire::RpcReqMsg request;
  request.viewId = viewId;
  request.target = static_cast<uint8_t>(target);
  request.method = std::string(method);
  if (!wire::EncodeValues(args, &s.types, request.args)) return false;

  // The caller runs the call itself when the target includes it, and a master calling the master
  // sends nothing at all. Other targets are only sent; offline they do nothing and still return
  // true.
  bool runHere = target == ERpcTarget::All || target == ERpcTarget::AllBuffered ||
                 (target == ERpcTarget::MasterClient && IsMasterClient());
  bool send = !s.offline && !(target == ERpcTarget::MasterClient && runHere);
  // Sent before running here, so calls the handler makes reach the others after this one.
  if (send && !s.SendMsg(request)) return false;
  if (runHere) {
    // Uses the local estimate of the server time, since the call does not wait for the server's
    // stamp.
    NetRpcCall call{viewId, request.method, s.localActor, args, s.ServerTime()};
    s.Emit([&](NetListener& l) { l.OnRpc(call); });
  }
  return true;
}

bool NetClient::ClearBufferedRpcs(int viewId) {
  Impl& s = *impl_;
  if (!s.InRoomNow()) return false;
  return s.offline || s.SendMsg(wire::ClearRpcsReqMsg{viewId});
}

// [SECTION] Streams

void NetClient::SetStreamWriter(int viewId, EStreamDelivery delivery, StreamWriter writer) {
  if (!writer) return ClearStreamWriter(viewId);
  // Replacing a writer reuses its entry and so keeps the sequence going; starting again from 1
  // would make receivers drop the new messages as stale.
  Impl::Writer& entry = impl_->writers[viewId];
  entry.delivery = delivery;
  entry.write = std::move(writer);
}

void NetClient::ClearStreamWriter(int viewId) { impl_->writers.erase(viewId); }
void NetClient::SetSendRate(int perSecond) { impl_->sendRate = std::clamp(perSecond, 1, 60); }
int NetClient::SendRate() const { return impl_->sendRate; }

// [SECTION] Scenes

bool NetClient::LoadLevel(int levelIndex) {
  Impl& s = *impl_;
  if (!IsMasterClient() || levelIndex < 0) return false;
  if (!s.offline && !s.SendMsg(wire::LoadLevelReqMsg{levelIndex})) return false;
  // The master stores the level and reports it itself straight after sending, without waiting for
  // an answer.
  s.room->levelIndex = levelIndex;
  s.Emit([&](NetListener& l) { l.OnLevelLoad(levelIndex); });
  return true;
}

void NetClient::SetMessageQueueRunning(bool running) { impl_->queueRunning = running; }
bool NetClient::IsMessageQueueRunning() const { return impl_->queueRunning; }

// [SECTION] Time and types

double NetClient::ServerTime() const { return impl_->ServerTime(); }

// Rounded to the nearest millisecond: 41.6 becomes 42. Offline there is no trip to measure, so it
// is 0.
int NetClient::RoundTripTime() const { return impl_->offline ? 0 : static_cast<int>(impl_->roundTripMs + 0.5); }

NetCustomTypes& NetClient::CustomTypes() { return impl_->types; }

// Gives the values in wire form, custom types included, or nothing if one of them cannot be
// encoded. DecodeValues reads the same form back.
std::optional<std::vector<uint8_t>> NetClient::EncodeValues(const std::vector<NetValue>& values) const {
  wire::RawValueList list;
  if (!wire::EncodeValues(values, &impl_->types, list)) return std::nullopt;
  std::vector<uint8_t> out;
  wire::WireWriter w(out);
  wire::WriteValueList(w, list);
  return out;
}

std::optional<std::vector<NetValue>> NetClient::DecodeValues(std::span<const uint8_t> bytes) const {
  wire::WireReader r(bytes);
  wire::RawValueList list;
  std::vector<NetValue> values;
  // The bytes must hold exactly one value list; anything left over after it makes the result
  // empty, just as an unreadable value does.
  if (!wire::ReadValueList(r, list) || !r.AtEnd() || !wire::DecodeValues(list, &impl_->types, values))
    return std::nullopt;
  return values;
}

const NetClientStats& NetClient::Stats() const { return impl_->stats; }

// Drops the peer and clears it at once, so sending and delivery stop immediately. The next
// Service() reports a client timeout through LoseConnection, which keeps the views and the rejoin
// data, so ReconnectAndRejoin can be tried out.
void NetClient::SimulateConnectionLoss() {
  Impl& s = *impl_;
  if (s.offline || s.serverPeer == 0) return;
  s.transport.Drop(s.serverPeer);
  s.serverPeer = 0;
  s.Later([&s] { s.LoseConnection(EDisconnectCause::ClientTimeout); });
}

}  // namespace engine

// The room server: sessions, lobbies and rooms over one transport, pumped by its owner.
#include "platform/net/server/RoomServer.h"

#include <chrono>
#include <deque>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>

#include "platform/net/NetTransport.h"
#include "platform/net/WireProtocol.h"
#include "platform/net/server/LocalRoomDirectory.h"
#include "platform/net/server/ServerContext.h"
#include "platform/net/server/ServerRoom.h"
#include "platform/net/server/TokenBucket.h"

namespace engine::netserver {
namespace {

using wire::EOp;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string RoomKey(const std::string& version, const std::string& name) { return version + '\n' + name; }

// What a player is told while the region's directory (in Redis) cannot be reached.
constexpr const char* kNoNewRooms = "the region's room directory cannot be reached: new rooms wait until it is back";
constexpr const char* kNoRoomsElsewhere =
    "the region's room directory cannot be reached: rooms on other servers wait until it is back";

/// "1.2.3.4:5678" -> "1.2.3.4": limits count per machine, not per socket.
std::string HostOf(const std::string& address) {
  size_t colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

/// One connection. `room` is set while the connection's actor is active in that room.
struct Session {
  uint32_t peer = 0;
  std::string address;
  std::string host;
  bool greeted = false;
  /// The greeting's feature bits (wire::kHello...).
  uint8_t features = 0;
  std::string version;
  bool inLobby = false;
  ServerRoom* room = nullptr;
  int32_t actor = 0;
  TokenBucket messages;
  TokenBucket bytes;
  TokenBucket streams;
  TokenBucket lobbyRequests;
  int violations = 0;
  double violationWindowStart = 0.0;
  double connectedAt = 0.0;
  double lastHeard = 0.0;
};

/// What the dispatcher does with a packet after handling it.
enum class EVerdict { Done, Malformed, Refused, Kicked };

}  // namespace

struct RoomServer::Impl final : ServerContext {
  RoomServerSettings settings;
  RoomServerStats stats;
  NetTransport transport;
  bool running = false;
  double startClock = 0.0;
  double lastLobbyPush = 0.0;
  double lastHalfOpenCheck = 0.0;
  /// The earliest time a room or connection timer can fall due. Sweeping every room and
  /// connection on each Service would cost more than relaying the traffic of a full server,
  /// so the sweep waits for it; whatever can bring a deadline forward resets it.
  double nextSweep = 0.0;
  std::unordered_map<uint32_t, Session> sessions;
  std::map<std::string, std::unique_ptr<ServerRoom>> rooms;
  uint32_t roomSerial = 0;
  /// Shared with the region's other servers; this server's id there.
  std::shared_ptr<RoomDirectory> directory;
  int index = 0;
  /// Players or kept places changed since the directory last heard of them.
  bool tallyDirty = true;
  /// Transport events polled but not yet handled, by connection, served in turns.
  std::unordered_map<uint32_t, std::deque<TransportEvent>> backlog;
  std::deque<uint32_t> turns;
  size_t backlogSize = 0;
  /// Unreliable stream updates waiting for the end of the service tick, by peer.
  std::unordered_map<uint32_t, std::vector<std::shared_ptr<const std::vector<uint8_t>>>> pendingStreams;
  std::mt19937_64 random{std::random_device{}()};

  explicit Impl(RoomServerSettings s) : settings(std::move(s)) {
    if (!settings.clock) settings.clock = SteadySeconds;
    if (!settings.log) {
      // Servers on several threads share standard output: one whole line at a time.
      settings.log = [](const std::string& line) {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        std::cout << line << std::endl;
      };
    }
    if (settings.maxConnections <= 0) settings.maxConnections = settings.maxUsers * 2 + 16;
    directory = settings.directory ? settings.directory : std::make_shared<LocalRoomDirectory>();
  }

  // [SECTION] ServerContext
  double Now() const override { return settings.clock() - startClock; }
  void Send(uint32_t peer, ETransportDelivery delivery, std::span<const uint8_t> packet) override {
    transport.Send(peer, delivery, packet);
  }
  void SendToMany(std::span<const uint32_t> peers, ETransportDelivery delivery,
                  std::span<const uint8_t> packet) override {
    transport.SendToMany(peers, delivery, packet);
  }
  const RoomServerSettings& Settings() const override { return settings; }
  void QueueStream(std::span<const uint32_t> peers, std::vector<uint8_t> packet) override {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(packet));
    for (uint32_t peer : peers) pendingStreams[peer].push_back(shared);
  }

  /// Sends each peer's stream updates of this tick, batched into packets under one MTU.
  void FlushStreams() {
    for (auto& [peer, packets] : pendingStreams) {
      size_t start = 0;
      while (start < packets.size()) {
        size_t end = start;
        size_t bytes = 0;
        while (end < packets.size() && end - start < wire::kMaxStreamsPerBatch &&
               (end == start || bytes + packets[end]->size() <= wire::kStreamBatchBytes)) {
          bytes += packets[end]->size();
          ++end;
        }
        if (end - start == 1) {
          transport.Send(peer, ETransportDelivery::Unsequenced, *packets[start]);
        } else {
          std::vector<uint8_t> batch;
          wire::WireWriter w(batch);
          w.U8(static_cast<uint8_t>(EOp::StreamBatch));
          w.VarU32(static_cast<uint32_t>(end - start));
          // Each update without its own opcode byte.
          for (size_t i = start; i < end; ++i) w.Raw(std::span<const uint8_t>(*packets[i]).subspan(1));
          transport.Send(peer, ETransportDelivery::Unsequenced, batch);
        }
        start = end;
      }
    }
    pendingStreams.clear();
  }
  RoomServerStats& Stats() override { return stats; }
  void Log(const std::string& line) override { settings.log(line); }
  void Refuse(const std::string& kind, const std::string& detail) override {
    uint64_t count = ++stats.refusedBy[kind];
    // An attack can hit a limit thousands of times a second: the first few and then every
    // thousandth are enough to read what happened.
    if (count <= 10 || count % 1000 == 0) Log("refused " + kind + " (" + std::to_string(count) + "): " + detail);
  }
  uint64_t NewRejoinKey() override {
    uint64_t key = 0;
    while (key == 0) key = random();
    return key;
  }

  template <class T>
  void SendMsg(uint32_t peer, const T& message, ETransportDelivery delivery = ETransportDelivery::Reliable) {
    transport.Send(peer, delivery, wire::Encode(message));
  }

  int UserCount() const {
    int users = 0;
    for (const auto& [key, room] : rooms) users += room->PlacesTaken();
    return users;
  }

  /// Players across the region: this server's now, the others' as last published.
  int RegionUserCount() const { return UserCount() + directory->UsersElsewhere(index); }

  void PublishTally() {
    if (!tallyDirty) return;
    tallyDirty = false;
    std::map<std::string, int> kept;
    for (const auto& [key, room] : rooms) room->CountKeptPlaces(kept);
    directory->PublishTally(index, UserCount(), std::move(kept));
  }

  ServerRoom* FindRoom(const std::string& version, const std::string& name) {
    auto it = rooms.find(RoomKey(version, name));
    return it == rooms.end() ? nullptr : it->second.get();
  }

  // [SECTION] Connections

  void OnConnected(uint32_t peer) {
    double now = Now();
    std::string address = transport.PeerAddress(peer);
    std::string host = HostOf(address);
    bool perAddress = false, perNetwork = false;
    if (!directory->AddConnection(host, settings.maxConnections, settings.maxConnectionsPerAddress,
                                  settings.maxConnectionsPerNetwork, perAddress, perNetwork)) {
      Refuse(perAddress ? "connections per address" : perNetwork ? "connections per network" : "connections", address);
      transport.DisconnectNow(peer, static_cast<uint32_t>(wire::EDisconnectCode::ServerFull));
      return;
    }
    transport.SetTimeout(peer, settings.peerTimeoutMinMs, settings.peerTimeoutMaxMs);
    Session session;
    session.peer = peer;
    session.address = address;
    session.host = host;
    session.streams = TokenBucket(settings.streamsPerSecond, settings.streamBurst, now);
    session.lobbyRequests = TokenBucket(settings.lobbyRequestsPerSecond, settings.lobbyRequestBurst, now);
    session.messages = TokenBucket(settings.messagesPerSecond, settings.messageBurst, now);
    session.bytes = TokenBucket(settings.bytesPerSecond, settings.byteBurst, now);
    session.violationWindowStart = now;
    session.connectedAt = now;
    session.lastHeard = now;
    sessions.emplace(peer, std::move(session));
    TimersChanged();
  }

  /// A connection or a room membership changed, which may bring a deadline forward.
  void TimersChanged() {
    nextSweep = 0.0;
    tallyDirty = true;
  }

  void EraseSession(std::unordered_map<uint32_t, Session>::iterator it) {
    directory->RemoveConnection(it->second.host);
    sessions.erase(it);
  }

  void OnDisconnected(uint32_t peer) {
    auto it = sessions.find(peer);
    if (it == sessions.end()) return;
    Session& session = it->second;
    if (session.room) {
      Log("actor " + std::to_string(session.actor) + " dropped from room " + session.room->Name());
      LeaveRoom(session, true);
    }
    EraseSession(it);
    TimersChanged();
  }

  /// Closes a connection now; its actor leaves the room for good unless `keepPlace`.
  void Close(uint32_t peer, wire::EDisconnectCode code, bool keepPlace) {
    auto it = sessions.find(peer);
    if (it == sessions.end()) return;
    if (it->second.room) LeaveRoom(it->second, keepPlace);
    EraseSession(it);
    transport.DisconnectNow(peer, static_cast<uint32_t>(code));
    TimersChanged();
  }

  /// The session's actor leaves its room; a place is kept only while its address has places to spare.
  void LeaveRoom(Session& s, bool keepPlace) {
    if (keepPlace) {
      int kept = directory->KeptElsewhere(index, s.host);
      for (const auto& [key, room] : rooms) kept += room->KeptPlacesOf(s.host);
      if (kept >= settings.maxKeptPlacesPerAddress) {
        Refuse("kept places per address", s.address + " in " + s.room->Name());
        keepPlace = false;
      }
    }
    s.room->Leave(s.actor, keepPlace);
    s.room = nullptr;
    s.actor = 0;
  }

  /// Counts a dropped packet against the connection; true if that closed it.
  bool Violation(Session& session) {
    double now = Now();
    if (now - session.violationWindowStart > settings.violationWindowSeconds) {
      session.violationWindowStart = now;
      session.violations = 0;
    }
    if (++session.violations < settings.maxViolations) return false;
    ++stats.kicked;
    Log("closing " + session.address + ": " + std::to_string(session.violations) + " bad packets");
    Close(session.peer, wire::EDisconnectCode::Abuse, false);
    return true;
  }

  void OnReceived(uint32_t peer, uint8_t channel, std::span<const uint8_t> packet) {
    auto it = sessions.find(peer);
    if (it == sessions.end()) return;
    Session& session = it->second;
    double now = Now();
    ++stats.packetsIn;
    session.lastHeard = now;
    if (packet.size() > settings.maxClientPacketBytes) {
      ++stats.oversized;
      Violation(session);
      return;
    }
    // Stream updates are what a busy master sends most; over their own budget unreliable ones are
    // only dropped (a newer one follows soon). A reliable one carries what must arrive (a list
    // whose ids come once): past the stream budget it counts as any other request.
    const auto op = static_cast<EOp>(wire::OpcodeOf(packet));
    const bool reliableStream = op == EOp::StreamReq && channel == wire::kChannelReliable;
    if (op == EOp::StreamReq && session.greeted && !reliableStream) {
      if (!session.streams.Take(1.0, now)) {
        ++stats.streamsThrottled;
        return;
      }
    } else if (op == EOp::StreamBatchReq && session.greeted) {
      // Charged per update when the batch is read.
    } else if (reliableStream && session.greeted && session.streams.Take(1.0, now)) {
      // Within the stream budget.
    } else if (!session.messages.Take(1.0, now)) {
      ++stats.rateLimited;
      Refuse("message rate", session.address + " opcode " + std::to_string(static_cast<int>(op)));
      Violation(session);
      return;
    }
    if (!session.bytes.Take(static_cast<double>(packet.size()), now)) {
      ++stats.rateLimited;
      Refuse("byte rate", session.address + " opcode " + std::to_string(static_cast<int>(op)));
      Violation(session);
      return;
    }
    switch (Dispatch(session, channel, packet)) {
      case EVerdict::Done:
      case EVerdict::Kicked:
        break;
      case EVerdict::Refused:
        ++stats.refused;
        break;
      case EVerdict::Malformed:
        ++stats.malformed;
        Violation(session);
        break;
    }
  }

  // [SECTION] Dispatch

  template <class T>
  static bool Read(std::span<const uint8_t> packet, T& message) {
    return wire::Decode(packet, message);
  }

  EVerdict Dispatch(Session& s, uint8_t channel, std::span<const uint8_t> packet) {
    auto op = static_cast<EOp>(wire::OpcodeOf(packet));
    if (op == EOp::TimePing) return OnTimePing(s, packet);
    if (op == EOp::Hello) return OnHello(s, packet);
    if (!s.greeted) return EVerdict::Malformed;
    if (op == EOp::CreateRoom || op == EOp::JoinRoom || op == EOp::LeaveRoom) TimersChanged();
    switch (op) {
      case EOp::JoinLobby:
        return OnJoinLobby(s, packet);
      case EOp::LeaveLobby:
        return OnLeaveLobby(s, packet);
      case EOp::CreateRoom:
        return OnCreateRoom(s, packet);
      case EOp::JoinRoom:
        return OnJoinRoom(s, packet);
      case EOp::LeaveRoom:
        return OnLeaveRoom(s, packet);
      default:
        break;
    }
    if (!s.room) {
      // Room traffic that crossed a leave on the wire; a well-behaved client can send it.
      return IsRoomRequest(op) ? EVerdict::Refused : EVerdict::Malformed;
    }
    ServerRoom& room = *s.room;
    switch (op) {
      case EOp::SetRoomProps: {
        wire::SetRoomPropsMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.SetRoomProps(s.actor, m.props));
      }
      case EOp::SetPlayerProps: {
        wire::SetPlayerPropsMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.SetPlayerProps(s.actor, m.props));
      }
      case EOp::SetRoomFlags: {
        wire::SetRoomFlagsMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.SetFlags(s.actor, m.mask, m.flags));
      }
      case EOp::InstantiateReq: {
        wire::InstantiateReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.Instantiate(s.actor, m), m.viewId);
      }
      case EOp::DestroyReq: {
        wire::DestroyReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.Destroy(s.actor, m.viewId), m.viewId);
      }
      case EOp::RpcReq: {
        wire::RpcReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.Rpc(s.actor, m), m.viewId, m.method, m.args);
      }
      case EOp::ClearRpcsReq: {
        wire::ClearRpcsReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.ClearRpcs(s.actor, m.viewId), m.viewId);
      }
      case EOp::StreamReq: {
        wire::StreamReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        auto delivery =
            channel == wire::kChannelReliable ? ETransportDelivery::Reliable : ETransportDelivery::Unsequenced;
        return Verdict(room.Stream(s.actor, m, delivery));
      }
      case EOp::StreamBatchReq: {
        wire::StreamBatchReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        double now = Now();
        for (const wire::StreamReqMsg& entry : m.entries) {
          if (!s.streams.Take(1.0, now)) {
            ++stats.streamsThrottled;
            continue;
          }
          if (!room.Stream(s.actor, entry, ETransportDelivery::Unsequenced)) ++stats.refused;
        }
        return EVerdict::Done;
      }
      case EOp::LoadLevelReq: {
        wire::LoadLevelReqMsg m;
        if (!Read(packet, m)) return EVerdict::Malformed;
        return Answer(s, op, room.LoadLevel(s.actor, m.levelIndex));
      }
      default:
        return EVerdict::Malformed;
    }
  }

  static bool IsRoomRequest(EOp op) {
    auto code = static_cast<uint8_t>(op);
    return code >= static_cast<uint8_t>(EOp::SetRoomProps) && code <= static_cast<uint8_t>(EOp::StreamBatchReq);
  }

  static EVerdict Verdict(bool accepted) { return accepted ? EVerdict::Done : EVerdict::Refused; }

  /// A refused request is answered, so the sender can undo what it already did itself.
  EVerdict Answer(Session& s, EOp op, bool accepted, int32_t viewId = 0, const std::string& method = {},
                  const wire::RawValueList& args = {}) {
    if (accepted) return EVerdict::Done;
    SendMsg(s.peer, wire::RequestRefusedMsg{static_cast<uint8_t>(op), viewId, method, args});
    return EVerdict::Refused;
  }

  EVerdict OnTimePing(Session& s, std::span<const uint8_t> packet) {
    wire::TimePingMsg m;
    if (!Read(packet, m)) return EVerdict::Malformed;
    SendMsg(s.peer, wire::TimePongMsg{m.clientTime, Now()}, ETransportDelivery::Unsequenced);
    return EVerdict::Done;
  }

  EVerdict OnHello(Session& s, std::span<const uint8_t> packet) {
    wire::HelloMsg m;
    if (s.greeted) return EVerdict::Malformed;
    // A greeting from another protocol revision may not even parse; answer by its first field.
    if (packet.size() >= 3) {
      uint16_t protocol = static_cast<uint16_t>(packet[1] | (packet[2] << 8));
      if (protocol != wire::kProtocolVersion) {
        Log("refusing " + s.address + ": protocol " + std::to_string(protocol));
        Close(s.peer, wire::EDisconnectCode::ProtocolMismatch, false);
        return EVerdict::Kicked;
      }
    }
    if (!Read(packet, m) || m.gameVersion.empty()) return EVerdict::Malformed;
    s.greeted = true;
    s.features = m.features;
    s.version = m.gameVersion;
    SendMsg(s.peer, wire::WelcomeMsg{wire::kProtocolVersion, Now(), m.clientTime});
    return EVerdict::Done;
  }

  EVerdict OnJoinLobby(Session& s, std::span<const uint8_t> packet) {
    wire::JoinLobbyMsg m;
    if (!Read(packet, m)) return EVerdict::Malformed;
    if (s.room) return EVerdict::Refused;
    if (!s.lobbyRequests.Take(1.0, Now())) {
      Refuse("lobby requests", s.address);
      return EVerdict::Refused;
    }
    if (!directory->TakeLobbyRequest(s.host, settings.lobbyRequestsPerAddressPerSecond,
                                     settings.lobbyRequestsPerAddressBurst)) {
      Refuse("lobby requests per address", s.address);
      return EVerdict::Refused;
    }
    s.inLobby = true;
    SendMsg(s.peer, wire::LobbyJoinedMsg{});
    auto parts = directory->ListParts(s.version, settings.roomListPartBytes);
    for (const auto& part : *parts) transport.Send(s.peer, ETransportDelivery::Reliable, part);
    return EVerdict::Done;
  }

  /// Clients that follow redirects are sent to the server that holds (or should hold) the room.
  bool FollowsRedirects(const Session& s) const { return (s.features & wire::kHelloFollowsRedirects) != 0; }

  void Redirect(Session& s, bool create, int server) {
    RoomDirectory::Address address = directory->AddressOf(server);
    SendMsg(s.peer, wire::RedirectMsg{static_cast<uint8_t>(create ? 1 : 0), address.host, address.port});
  }

  EVerdict OnLeaveLobby(Session& s, std::span<const uint8_t> packet) {
    wire::LeaveLobbyMsg m;
    if (!Read(packet, m)) return EVerdict::Malformed;
    s.inLobby = false;
    SendMsg(s.peer, wire::LobbyLeftMsg{});
    return EVerdict::Done;
  }

  void JoinFailed(Session& s, bool create, int32_t code, const std::string& message) {
    SendMsg(s.peer, wire::JoinFailedMsg{static_cast<uint8_t>(create ? 1 : 0), code, message});
  }

  std::string NewRoomName() {
    char name[16];
    std::snprintf(name, sizeof(name), "R%08X", static_cast<unsigned>(random() & 0xFFFFFFFFu));
    return name;
  }

  /// Claims the room's name in the directory; a name of the server's own making is drawn again
  /// in the rare case it is taken. The directory's answer (a name taken or a limit reached).
  RoomDirectory::EAddRoom ClaimRoom(const Session& s, std::string& name, bool named) {
    for (int draw = 0;; ++draw) {
      if (!named) name = NewRoomName();
      auto claimed = directory->AddRoom(RoomKey(s.version, name), index, s.host, settings.maxRooms,
                                        settings.maxRoomsPerAddress, settings.maxRoomsPerNetwork);
      if (named || claimed != RoomDirectory::EAddRoom::NameTaken || draw >= 8) return claimed;
    }
  }

  EVerdict OnCreateRoom(Session& s, std::span<const uint8_t> packet) {
    wire::CreateRoomMsg m;
    if (!Read(packet, m)) return EVerdict::Malformed;
    if (s.room) {
      JoinFailed(s, true, NetError::InvalidRequest, "already in a room");
      return EVerdict::Refused;
    }
    if (!ServerRoom::ValidOptions(m, settings)) {
      JoinFailed(s, true, NetError::InvalidRequest, "room options over the server's limits");
      return EVerdict::Refused;
    }
    // A client that arrived by a redirect makes its room here, so it is never sent round again.
    if (FollowsRedirects(s) && !(s.features & wire::kHelloRedirected)) {
      int target = directory->LeastLoaded(index);
      if (target != index) {
        Redirect(s, true, target);
        return EVerdict::Done;
      }
    }
    // Counted where the room is made: another process of the region may have places to spare.
    if (RegionUserCount() >= settings.maxUsers) {
      Refuse("server full", s.address);
      JoinFailed(s, true, NetError::MaxUsersReached, "the server is full");
      return EVerdict::Done;
    }
    // A taken name is found out where the room would be made: one look-up in the directory, not two.
    std::string name = m.name;
    switch (ClaimRoom(s, name, !m.name.empty())) {
      case RoomDirectory::EAddRoom::Added:
        break;
      case RoomDirectory::EAddRoom::NameTaken:
        JoinFailed(s, true, NetError::RoomNameTaken, "a room with that name exists");
        return EVerdict::Done;
      case RoomDirectory::EAddRoom::ServerFull:
        Refuse("server full", s.address);
        JoinFailed(s, true, NetError::MaxUsersReached, "the server is full");
        return EVerdict::Done;
      case RoomDirectory::EAddRoom::PerAddress:
        Refuse("rooms per address", s.address);
        JoinFailed(s, true, NetError::MaxUsersReached, "too many rooms from this address");
        return EVerdict::Done;
      case RoomDirectory::EAddRoom::PerNetwork:
        Refuse("rooms per network", s.address);
        JoinFailed(s, true, NetError::MaxUsersReached, "too many rooms from this network");
        return EVerdict::Done;
      case RoomDirectory::EAddRoom::Unreachable:
        Refuse("directory unreachable", s.address);
        JoinFailed(s, true, NetError::MaxUsersReached, kNoNewRooms);
        return EVerdict::Done;
    }
    auto room =
        std::make_unique<ServerRoom>(*this, s.version, name, static_cast<uint8_t>(++roomSerial), m, s.host);
    ServerRoom* created = room.get();
    rooms.emplace(RoomKey(s.version, name), std::move(room));
    Log("room " + name + " (version " + s.version + ") created by " + s.address);
    Enter(s, *created, created->AddPlayer(s.peer, m.nickName, m.playerProps, true, s.host));
    return EVerdict::Done;
  }

  void Enter(Session& s, ServerRoom& room, int32_t actor) {
    s.inLobby = false;
    s.room = &room;
    s.actor = actor;
  }

  EVerdict OnJoinRoom(Session& s, std::span<const uint8_t> packet) {
    wire::JoinRoomMsg m;
    if (!Read(packet, m)) return EVerdict::Malformed;
    if (s.room) {
      JoinFailed(s, false, NetError::InvalidRequest, "already in a room");
      return EVerdict::Refused;
    }
    ServerRoom* room = FindRoom(s.version, m.name);
    if (!room) {
      int server = directory->ServerOf(RoomKey(s.version, m.name));
      if (server >= 0 && server != index && FollowsRedirects(s)) {
        Redirect(s, false, server);
        return EVerdict::Done;
      }
      JoinFailed(s, false, NetError::RoomNotFound,
                 server >= 0                                ? "the room is on another server of the region"
                 : server == RoomDirectory::kUnreachable ? kNoRoomsElsewhere
                                                          : "no room with that name");
      return EVerdict::Done;
    }
    if (m.rejoinActor != 0) return Rejoin(s, *room, m);
    if (!ServerRoom::ValidPlayerProps(m.playerProps, settings)) {
      JoinFailed(s, false, NetError::InvalidRequest, "player properties over the server's limits");
      return EVerdict::Refused;
    }
    if (int32_t code = room->CheckJoin()) {
      JoinFailed(s, false, code, code == NetError::RoomClosed ? "the room is closed" : "the room is full");
      return EVerdict::Done;
    }
    if (RegionUserCount() >= settings.maxUsers) {
      Refuse("server full", s.address);
      JoinFailed(s, false, NetError::MaxUsersReached, "the server is full");
      return EVerdict::Done;
    }
    Enter(s, *room, room->AddPlayer(s.peer, m.nickName, m.playerProps, false, s.host));
    return EVerdict::Done;
  }

  EVerdict Rejoin(Session& s, ServerRoom& room, const wire::JoinRoomMsg& m) {
    if (int32_t code = room.CheckRejoin(m.rejoinActor, m.rejoinKey)) {
      JoinFailed(s, false, code, "cannot rejoin as that actor");
      return EVerdict::Done;
    }
    // The player often notices a dead link before the server does: the new connection wins.
    if (uint32_t oldPeer = room.PeerOf(m.rejoinActor)) {
      auto old = sessions.find(oldPeer);
      if (old != sessions.end()) old->second.room = nullptr;
      room.Deactivate(m.rejoinActor);
      Close(oldPeer, wire::EDisconnectCode::Replaced, true);
    }
    Log("actor " + std::to_string(m.rejoinActor) + " rejoined room " + room.Name());
    room.Rejoin(s.peer, m.rejoinActor, s.host);
    Enter(s, room, m.rejoinActor);
    return EVerdict::Done;
  }

  EVerdict OnLeaveRoom(Session& s, std::span<const uint8_t> packet) {
    wire::LeaveRoomMsg m;
    if (!Read(packet, m) || m.becomeInactive > 1) return EVerdict::Malformed;
    if (!s.room) return EVerdict::Refused;
    LeaveRoom(s, m.becomeInactive == 1);
    SendMsg(s.peer, wire::LeftRoomMsg{});
    return EVerdict::Done;
  }

  // [SECTION] Timers

  void RunTimers() {
    double now = Now();
    // Handshakes that never complete would hold the transport's slots; a tenth of a second
    // between looks is soon enough.
    if (now - lastHalfOpenCheck >= 0.1) {
      lastHalfOpenCheck = now;
      auto freed = transport.ResetHalfOpen(static_cast<size_t>(std::max(settings.maxHalfOpenPerAddress, 1)),
                                           static_cast<uint32_t>(settings.halfOpenSeconds * 1000.0));
      for (const std::string& host : freed) Refuse("half-open connections", host);
    }
    if (now >= nextSweep) Sweep(now);
    if (now - lastLobbyPush >= settings.lobbyUpdateSeconds) {
      lastLobbyPush = now;
      PushLobbyChanges();
    }
  }

  /// Expires players and rooms past their time-to-live and closes silent connections.
  void Sweep(double now) {
    double next = std::numeric_limits<double>::infinity();
    for (auto it = rooms.begin(); it != rooms.end();) {
      ServerRoom& room = *it->second;
      room.Tick(now);
      if (!room.ShouldClose(now)) {
        next = std::min(next, room.NextDeadline());
        ++it;
        continue;
      }
      Log("room " + room.Name() + " closed");
      if (room.shownInLobby) {
        wire::RoomListEntry removed;
        removed.name = room.Name();
        removed.flags = wire::kRoomRemoved;
        directory->PublishListing(room.Version(), std::move(removed));
      }
      directory->RemoveRoom(it->first);
      tallyDirty = true;
      it = rooms.erase(it);
    }
    std::vector<uint32_t> silent;
    for (const auto& [peer, session] : sessions) {
      bool noGreeting = !session.greeted && now - session.connectedAt > settings.helloTimeoutSeconds;
      if (noGreeting || now - session.lastHeard > settings.idleSeconds) {
        silent.push_back(peer);
        continue;
      }
      // Hearing from a connection only moves its deadline later, so this bound stays safe.
      next = std::min(next, session.lastHeard + settings.idleSeconds);
      if (!session.greeted) next = std::min(next, session.connectedAt + settings.helloTimeoutSeconds);
    }
    nextSweep = next;
    // Closing makes actors inactive, which resets nextSweep for their time-to-live.
    for (uint32_t peer : silent) {
      if (auto it = sessions.find(peer); it != sessions.end())
        Log("closing " + it->second.address + ": " + (it->second.greeted ? "silent" : "no greeting"));
      Close(peer, wire::EDisconnectCode::Idle, true);
    }
  }

  /// Publishes this server's changed rooms, then sends every server's changes to this server's
  /// lobby members.
  void PushLobbyChanges() {
    for (auto& [key, room] : rooms) {
      if (!room->TakeLobbyDirty()) continue;
      bool listed = room->Listed();
      if (!listed && !room->shownInLobby) continue;
      wire::RoomListEntry entry = room->ListEntry();
      if (!listed) entry.flags |= wire::kRoomRemoved;
      room->shownInLobby = listed;
      directory->PublishListing(room->Version(), std::move(entry));
    }
    for (auto& [version, changes] : directory->TakeChanges(index)) {
      std::vector<uint32_t> peers;
      for (const auto& [peer, session] : sessions) {
        if (session.inLobby && session.version == version) peers.push_back(peer);
      }
      if (peers.empty()) continue;
      // Changes go out in parts too, so a burst of new rooms never makes one packet too big to send.
      for (const auto& part : EncodeRoomListParts(std::move(changes.entries), changes.whole, settings.roomListPartBytes)) {
        transport.SendToMany(peers, ETransportDelivery::Reliable, part);
      }
    }
  }

  ServerCounters Counters() const {
    ServerCounters counters;
    counters.rooms = rooms.size();
    counters.peers = sessions.size();
    counters.users = UserCount();
    for (const auto& [key, room] : rooms) counters.bufferBytes += room->CacheBytes();
    counters.stats = stats;
    return counters;
  }

  // [SECTION] Service

  /// Takes what the transport has into the per-connection backlog.
  void PollBacklog(uint32_t waitMs) {
    TransportEvent event;
    // Bounded, so a flood cannot grow the backlog without end; the rest waits in the socket.
    while (backlogSize < 20000 && transport.Poll(event, waitMs)) {
      waitMs = 0;
      auto& queue = backlog[event.peer];
      if (queue.empty()) turns.push_back(event.peer);
      queue.push_back(std::move(event));
      ++backlogSize;
    }
  }

  void Handle(TransportEvent& event) {
    switch (event.kind) {
      case TransportEvent::EKind::Connected:
        OnConnected(event.peer);
        break;
      case TransportEvent::EKind::Disconnected:
        OnDisconnected(event.peer);
        break;
      case TransportEvent::EKind::Received:
        OnReceived(event.peer, event.channel, event.bytes);
        break;
    }
  }

  /// Serves the backlog a few packets per connection per turn; every slice of work the streams
  /// and replies gathered so far go out, so a busy connection delays the others by a slice at most.
  void ServeBacklog() {
    double start = settings.clock();
    double sliceStart = start;
    size_t perTurn = static_cast<size_t>(std::max(settings.packetsPerTurn, 1));
    while (!turns.empty()) {
      uint32_t peer = turns.front();
      turns.pop_front();
      auto it = backlog.find(peer);
      if (it == backlog.end()) continue;
      for (size_t n = 0; n < perTurn && !it->second.empty(); ++n) {
        TransportEvent event = std::move(it->second.front());
        it->second.pop_front();
        --backlogSize;
        Handle(event);
      }
      if (it->second.empty()) {
        backlog.erase(it);
      } else {
        turns.push_back(peer);
      }
      double now = settings.clock();
      if (now - sliceStart >= settings.serviceSliceSeconds) {
        FlushStreams();
        transport.Flush();
        sliceStart = now;
        // The timers and the socket get their turn too; what is left waits for the next call.
        if (now - start >= settings.serviceSliceSeconds * 8) break;
        PollBacklog(0);
      }
    }
  }
};

RoomServer::RoomServer(RoomServerSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

RoomServer::~RoomServer() { Stop(); }

bool RoomServer::Start() {
  Impl& s = *impl_;
  if (s.running) return true;
  TransportLimits limits{s.settings.maxTransportPacketBytes, s.settings.maxWaitingBytes};
  // A few slots beyond the limit, so a connection over it is refused with a reason, not ignored.
  size_t slots = static_cast<size_t>(s.settings.maxConnections) + 8;
  if (!s.transport.Listen(s.settings.bindAddress, s.settings.port, slots, limits)) {
    s.Log("cannot listen on " + s.settings.bindAddress + ":" + std::to_string(s.settings.port));
    return false;
  }
  s.startClock = s.directory->StartClock(s.settings.clock());
  s.index = s.directory->AddServer(RoomDirectory::Address{s.settings.advertisedHost, s.transport.LocalPort()});
  s.lastLobbyPush = 0.0;
  s.nextSweep = 0.0;
  s.running = true;
  s.Log("listening on " + s.settings.bindAddress + ":" + std::to_string(s.transport.LocalPort()));
  return true;
}

void RoomServer::Stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  for (auto& [peer, session] : s.sessions) {
    s.transport.DisconnectNow(peer, static_cast<uint32_t>(wire::EDisconnectCode::ServerShutdown));
  }
  s.Log(s.Counters().Format());
  for (auto& [key, room] : s.rooms) {
    if (room->shownInLobby) {
      wire::RoomListEntry removed;
      removed.name = room->Name();
      removed.flags = wire::kRoomRemoved;
      s.directory->PublishListing(room->Version(), std::move(removed));
    }
    s.directory->RemoveRoom(key);
  }
  for (auto& [peer, session] : s.sessions) s.directory->RemoveConnection(session.host);
  s.sessions.clear();
  s.rooms.clear();
  s.backlog.clear();
  s.turns.clear();
  s.backlogSize = 0;
  s.transport.Flush();
  s.transport.Close();
  s.running = false;
  s.Log("stopped");
}

void RoomServer::Service(uint32_t waitMs) {
  Impl& s = *impl_;
  if (!s.running) return;
  // Work left from the last call goes first, without waiting.
  s.PollBacklog(s.backlogSize > 0 ? 0 : waitMs);
  s.ServeBacklog();
  s.RunTimers();
  s.FlushStreams();
  s.PublishTally();
  s.transport.Flush();
}

uint16_t RoomServer::Port() const { return impl_->transport.LocalPort(); }
double RoomServer::ServerTime() const { return impl_->Now(); }
const RoomServerStats& RoomServer::Stats() const { return impl_->stats; }
std::string RoomServer::Report() const { return impl_->Counters().Format(); }
ServerCounters RoomServer::Counters() const { return impl_->Counters(); }

ServerCounters& ServerCounters::operator+=(const ServerCounters& other) {
  rooms += other.rooms;
  peers += other.peers;
  users += other.users;
  bufferBytes += other.bufferBytes;
  stats.packetsIn += other.stats.packetsIn;
  stats.malformed += other.stats.malformed;
  stats.oversized += other.stats.oversized;
  stats.rateLimited += other.stats.rateLimited;
  stats.refused += other.stats.refused;
  stats.staleStreams += other.stats.staleStreams;
  stats.kicked += other.stats.kicked;
  stats.streamsThrottled += other.stats.streamsThrottled;
  for (const auto& [kind, count] : other.stats.refusedBy) stats.refusedBy[kind] += count;
  return *this;
}

std::string ServerCounters::Format() const {
  std::string line = "counters: rooms " + std::to_string(rooms) + ", peers " + std::to_string(peers) + ", users " +
                     std::to_string(users) + ", messages " + std::to_string(stats.packetsIn) + ", buffer bytes " +
                     std::to_string(bufferBytes) + ", malformed " + std::to_string(stats.malformed) +
                     ", oversized " + std::to_string(stats.oversized) + ", rate limited " +
                     std::to_string(stats.rateLimited) + ", streams throttled " +
                     std::to_string(stats.streamsThrottled) + ", refused " + std::to_string(stats.refused) +
                     ", kicked " + std::to_string(stats.kicked);
  for (const auto& [kind, count] : stats.refusedBy) line += ", refused " + kind + " " + std::to_string(count);
  return line;
}
size_t RoomServer::RoomCount() const { return impl_->rooms.size(); }
size_t RoomServer::ConnectionCount() const { return impl_->sessions.size(); }
int RoomServer::UserCount() const { return impl_->UserCount(); }

bool RoomServer::HasRoom(const std::string& gameVersion, const std::string& name) const {
  return impl_->rooms.count(RoomKey(gameVersion, name)) != 0;
}

}  // namespace engine::netserver

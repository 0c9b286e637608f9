// The room protocol between NetClient and the room server: limits, values and every message.
//
// Every packet is one message: an opcode byte, then its fields, little-endian. Texts and byte
// arrays carry a VarU32 length. Clients send opcodes below 0x80, the server 0x80 and up. Channel 0
// is reliable and ordered and carries everything except unreliable streams and time pings, which
// go unsequenced on channel 1 (streams carry their own sequence numbers).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetCustomTypes.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetValue.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace engine::wire {

/// 2: a refused call comes back with its arguments.
inline constexpr uint16_t kProtocolVersion = 2;

inline constexpr uint8_t kChannelReliable = 0;
inline constexpr uint8_t kChannelUnsequenced = 1;
inline constexpr uint8_t kChannelCount = 2;

// Field limits both sides enforce when reading.
inline constexpr uint32_t kMaxVersionLength = 32;
inline constexpr uint32_t kMaxHostLength = 253;
inline constexpr uint32_t kMaxNickLength = 64;
inline constexpr uint32_t kMaxRoomNameLength = 64;
inline constexpr uint32_t kMaxKeyLength = 64;
inline constexpr uint32_t kMaxTemplateLength = 128;
inline constexpr uint32_t kMaxMethodLength = 64;
inline constexpr uint32_t kMaxMessageLength = 256;
inline constexpr uint32_t kMaxValueBytes = 1u << 20;
inline constexpr uint32_t kMaxValuesPerList = 64;
inline constexpr uint32_t kMaxPropsPerMessage = 128;
inline constexpr uint32_t kMaxKeysPerList = 64;
inline constexpr uint32_t kMaxPlayersPerRoom = 255;
inline constexpr uint32_t kMaxRoomsPerList = 2000;
inline constexpr uint32_t kMaxStreamBytes = 1u << 20;
/// Unreliable stream updates travel together in packets of about this size (under one MTU).
inline constexpr size_t kStreamBatchBytes = 1100;
inline constexpr uint32_t kMaxStreamsPerBatch = 256;

enum class EOp : uint8_t {
  // Client to server.
  Hello = 0x01,
  TimePing = 0x02,
  JoinLobby = 0x03,
  LeaveLobby = 0x04,
  CreateRoom = 0x05,
  JoinRoom = 0x06,
  LeaveRoom = 0x07,
  SetRoomProps = 0x08,
  SetPlayerProps = 0x09,
  SetRoomFlags = 0x0A,
  InstantiateReq = 0x0B,
  DestroyReq = 0x0C,
  RpcReq = 0x0D,
  ClearRpcsReq = 0x0E,
  StreamReq = 0x0F,
  LoadLevelReq = 0x10,
  StreamBatchReq = 0x11,
  // Server to client.
  Welcome = 0x81,
  TimePong = 0x82,
  LobbyJoined = 0x83,
  LobbyLeft = 0x84,
  RoomList = 0x85,
  JoinedRoom = 0x86,
  JoinFailed = 0x87,
  LeftRoom = 0x88,
  PlayerJoined = 0x89,
  PlayerLeft = 0x8A,
  MasterChanged = 0x8B,
  RoomPropsChanged = 0x8C,
  PlayerPropsChanged = 0x8D,
  RoomFlagsChanged = 0x8E,
  Instantiate = 0x8F,
  Destroy = 0x90,
  Rpc = 0x91,
  Stream = 0x92,
  LevelLoad = 0x93,
  RequestRefused = 0x94,
  StreamBatch = 0x95,
  /// The room asked for lives on another server of the region: connect there and ask again.
  Redirect = 0x96,
};

/// The data word of a transport disconnect, saying why the server closed the connection.
enum class EDisconnectCode : uint32_t {
  None = 0,
  ServerShutdown = 1,
  Abuse = 2,
  ProtocolMismatch = 3,
  ServerFull = 4,
  Replaced = 5,
  Idle = 6,
  ByClient = 7,
};

// Room flag bits.
inline constexpr uint8_t kRoomOpen = 1 << 0;
inline constexpr uint8_t kRoomVisible = 1 << 1;
inline constexpr uint8_t kRoomCleanup = 1 << 2;
inline constexpr uint8_t kRoomRemoved = 1 << 3;

// [SECTION] Values

/// One encoded value: a type byte (ENetValueType) and its payload. A custom value is its code
/// byte and a length-prefixed payload, so a server can pass it on without knowing the type.
using RawValue = std::vector<uint8_t>;
/// Properties with their values still encoded, as the server keeps them.
using RawProps = std::map<std::string, RawValue>;

/// Encoded values with their count, validated when read.
struct RawValueList {
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
};

/// Reads one value's structure without decoding custom payloads.
bool SkipValue(WireReader& r);
bool ReadRawValue(WireReader& r, RawValue& out);
void WriteRawProps(WireWriter& w, const RawProps& props);
bool ReadRawProps(WireReader& r, RawProps& out);
void WriteValueList(WireWriter& w, const RawValueList& list);
bool ReadValueList(WireReader& r, RawValueList& out);
void WriteKeys(WireWriter& w, const std::vector<std::string>& keys);
bool ReadKeys(WireReader& r, std::vector<std::string>& out);

/// False if a custom value has no registered type (or another C++ type), or a text is too long.
bool EncodeValue(const NetValue& value, const NetCustomTypes* types, std::vector<uint8_t>& out);
bool DecodeValue(WireReader& r, const NetCustomTypes* types, NetValue& out);
bool EncodeValues(std::span<const NetValue> values, const NetCustomTypes* types, RawValueList& out);
bool DecodeValues(const RawValueList& list, const NetCustomTypes* types, std::vector<NetValue>& out);
bool EncodeProps(const NetProperties& props, const NetCustomTypes* types, RawProps& out);
bool DecodeProps(const RawProps& props, const NetCustomTypes* types, NetProperties& out);
bool ValidKey(const std::string& key);

// [SECTION] Client to server

// Hello feature bits (an optional trailing byte; clients without it get neither).
/// The client follows Redirect to another server of the region.
inline constexpr uint8_t kHelloFollowsRedirects = 1 << 0;
/// The client came here by a Redirect: its next room is made here, not sent on again.
inline constexpr uint8_t kHelloRedirected = 1 << 1;

struct HelloMsg {
  static constexpr EOp kOp = EOp::Hello;
  uint16_t protocol = kProtocolVersion;
  std::string gameVersion;
  double clientTime = 0.0;
  uint8_t features = 0;
};

struct TimePingMsg {
  static constexpr EOp kOp = EOp::TimePing;
  double clientTime = 0.0;
};

struct JoinLobbyMsg {
  static constexpr EOp kOp = EOp::JoinLobby;
};

struct LeaveLobbyMsg {
  static constexpr EOp kOp = EOp::LeaveLobby;
};

struct CreateRoomMsg {
  static constexpr EOp kOp = EOp::CreateRoom;
  std::string name;
  std::string nickName;
  uint8_t maxPlayers = 0;
  uint8_t flags = kRoomOpen | kRoomVisible | kRoomCleanup;
  uint32_t playerTtlMs = 0;
  uint32_t emptyRoomTtlMs = 0;
  RawProps roomProps;
  std::vector<std::string> lobbyKeys;
  std::vector<std::string> masterOnlyKeys;
  RawProps playerProps;
  /// Remote calls (by method name) that only the master client may make.
  std::vector<std::string> masterOnlyMethods;
  /// Remote calls that only the client controlling the call's view may make.
  std::vector<std::string> ownerOnlyMethods;
};

struct JoinRoomMsg {
  static constexpr EOp kOp = EOp::JoinRoom;
  std::string name;
  std::string nickName;
  RawProps playerProps;
  /// Non-zero: rejoin as this inactive actor, proven by its key.
  int32_t rejoinActor = 0;
  uint64_t rejoinKey = 0;
};

struct LeaveRoomMsg {
  static constexpr EOp kOp = EOp::LeaveRoom;
  uint8_t becomeInactive = 0;
};

struct SetRoomPropsMsg {
  static constexpr EOp kOp = EOp::SetRoomProps;
  RawProps props;
};

struct SetPlayerPropsMsg {
  static constexpr EOp kOp = EOp::SetPlayerProps;
  RawProps props;
};

struct SetRoomFlagsMsg {
  static constexpr EOp kOp = EOp::SetRoomFlags;
  /// Which of kRoomOpen / kRoomVisible to change, and their new values.
  uint8_t mask = 0;
  uint8_t flags = 0;
};

struct Pose {
  NetVec3 position;
  NetQuat rotation;
};

struct InstantiateReqMsg {
  static constexpr EOp kOp = EOp::InstantiateReq;
  int32_t viewId = 0;
  std::string templateName;
  Pose pose;
  uint8_t group = 0;
  RawValueList data;
};

struct DestroyReqMsg {
  static constexpr EOp kOp = EOp::DestroyReq;
  int32_t viewId = 0;
};

struct RpcReqMsg {
  static constexpr EOp kOp = EOp::RpcReq;
  int32_t viewId = 0;
  uint8_t target = 0;
  std::string method;
  RawValueList args;
};

struct ClearRpcsReqMsg {
  static constexpr EOp kOp = EOp::ClearRpcsReq;
  int32_t viewId = 0;
};

/// `payload` points into the packet it was read from.
struct StreamReqMsg {
  static constexpr EOp kOp = EOp::StreamReq;
  int32_t viewId = 0;
  uint32_t sequence = 0;
  double sendTime = 0.0;
  std::span<const uint8_t> payload;
};

struct LoadLevelReqMsg {
  static constexpr EOp kOp = EOp::LoadLevelReq;
  int32_t levelIndex = 0;
};

// [SECTION] Server to client

struct WelcomeMsg {
  static constexpr EOp kOp = EOp::Welcome;
  uint16_t protocol = kProtocolVersion;
  double serverTime = 0.0;
  double echoClientTime = 0.0;
};

struct TimePongMsg {
  static constexpr EOp kOp = EOp::TimePong;
  double echoClientTime = 0.0;
  double serverTime = 0.0;
};

struct LobbyJoinedMsg {
  static constexpr EOp kOp = EOp::LobbyJoined;
};

struct LobbyLeftMsg {
  static constexpr EOp kOp = EOp::LobbyLeft;
};

struct RoomListEntry {
  std::string name;
  uint8_t playerCount = 0;
  uint8_t maxPlayers = 0;
  uint8_t flags = 0;
  RawProps props;
};

struct RoomListMsg {
  static constexpr EOp kOp = EOp::RoomList;
  /// 1: the whole list (replaces the client's); 0: changed entries only.
  uint8_t full = 0;
  std::vector<RoomListEntry> rooms;
};

struct PlayerWire {
  int32_t actor = 0;
  std::string nickName;
  uint8_t inactive = 0;
  RawProps props;
};

struct JoinedRoomMsg {
  static constexpr EOp kOp = EOp::JoinedRoom;
  uint8_t created = 0;
  std::string name;
  uint8_t maxPlayers = 0;
  uint8_t flags = 0;
  uint32_t playerTtlMs = 0;
  uint32_t emptyRoomTtlMs = 0;
  RawProps roomProps;
  std::vector<std::string> lobbyKeys;
  std::vector<std::string> masterOnlyKeys;
  int32_t levelIndex = -1;
  int32_t masterActor = 0;
  int32_t localActor = 0;
  uint64_t rejoinKey = 0;
  /// Stamped on this join's stream messages, so late packets of an earlier room are dropped.
  uint8_t epoch = 0;
  /// The next free serials for this actor's views and for room views.
  uint32_t nextViewSerial = 1;
  uint32_t nextRoomViewSerial = 1;
  std::vector<PlayerWire> players;
};

struct JoinFailedMsg {
  static constexpr EOp kOp = EOp::JoinFailed;
  uint8_t wasCreate = 0;
  int32_t code = 0;
  std::string message;
};

/// Answer to CreateRoom or JoinRoom from a client that follows redirects. An empty host means
/// the host the client already uses.
struct RedirectMsg {
  static constexpr EOp kOp = EOp::Redirect;
  uint8_t wasCreate = 0;
  std::string host;
  uint16_t port = 0;
};

struct LeftRoomMsg {
  static constexpr EOp kOp = EOp::LeftRoom;
};

struct PlayerJoinedMsg {
  static constexpr EOp kOp = EOp::PlayerJoined;
  PlayerWire player;
  uint8_t rejoined = 0;
};

struct PlayerLeftMsg {
  static constexpr EOp kOp = EOp::PlayerLeft;
  int32_t actor = 0;
  /// 1: dropped and kept inactive for its time-to-live; 0: gone for good.
  uint8_t inactive = 0;
};

struct MasterChangedMsg {
  static constexpr EOp kOp = EOp::MasterChanged;
  int32_t actor = 0;
};

struct RoomPropsChangedMsg {
  static constexpr EOp kOp = EOp::RoomPropsChanged;
  int32_t byActor = 0;
  RawProps props;
};

struct PlayerPropsChangedMsg {
  static constexpr EOp kOp = EOp::PlayerPropsChanged;
  int32_t actor = 0;
  RawProps props;
};

struct RoomFlagsChangedMsg {
  static constexpr EOp kOp = EOp::RoomFlagsChanged;
  uint8_t flags = 0;
};

struct InstantiateMsg {
  static constexpr EOp kOp = EOp::Instantiate;
  int32_t viewId = 0;
  int32_t creator = 0;
  double serverTime = 0.0;
  std::string templateName;
  Pose pose;
  uint8_t group = 0;
  RawValueList data;
};

struct DestroyMsg {
  static constexpr EOp kOp = EOp::Destroy;
  int32_t viewId = 0;
};

struct RpcMsg {
  static constexpr EOp kOp = EOp::Rpc;
  int32_t viewId = 0;
  int32_t sender = 0;
  double serverTime = 0.0;
  std::string method;
  RawValueList args;
};

/// `payload` points into the packet it was read from.
struct StreamMsg {
  static constexpr EOp kOp = EOp::Stream;
  uint8_t epoch = 0;
  int32_t viewId = 0;
  int32_t sender = 0;
  uint32_t sequence = 0;
  double sendTime = 0.0;
  std::span<const uint8_t> payload;
};

struct LevelLoadMsg {
  static constexpr EOp kOp = EOp::LevelLoad;
  int32_t levelIndex = 0;
};

/// Several unreliable stream updates of one client in one packet.
struct StreamBatchReqMsg {
  static constexpr EOp kOp = EOp::StreamBatchReq;
  std::vector<StreamReqMsg> entries;
};

/// Several stream updates for one client in one packet, gathered over a service tick.
struct StreamBatchMsg {
  static constexpr EOp kOp = EOp::StreamBatch;
  std::vector<StreamMsg> entries;
};

/// Tells a client the rules refused its request, so it can undo what it already did itself.
struct RequestRefusedMsg {
  static constexpr EOp kOp = EOp::RequestRefused;
  /// The opcode of the refused request.
  uint8_t request = 0;
  /// The view it was about (0 for none) and, for a call, its method and arguments.
  int32_t viewId = 0;
  std::string method;
  RawValueList args;
};

// [SECTION] Packets

#define SPACETD_WIRE_MESSAGE(T)          \
  void Write(WireWriter& w, const T& m); \
  void Read(WireReader& r, T& m);
SPACETD_WIRE_MESSAGE(HelloMsg)
SPACETD_WIRE_MESSAGE(TimePingMsg)
SPACETD_WIRE_MESSAGE(JoinLobbyMsg)
SPACETD_WIRE_MESSAGE(LeaveLobbyMsg)
SPACETD_WIRE_MESSAGE(CreateRoomMsg)
SPACETD_WIRE_MESSAGE(JoinRoomMsg)
SPACETD_WIRE_MESSAGE(LeaveRoomMsg)
SPACETD_WIRE_MESSAGE(SetRoomPropsMsg)
SPACETD_WIRE_MESSAGE(SetPlayerPropsMsg)
SPACETD_WIRE_MESSAGE(SetRoomFlagsMsg)
SPACETD_WIRE_MESSAGE(InstantiateReqMsg)
SPACETD_WIRE_MESSAGE(DestroyReqMsg)
SPACETD_WIRE_MESSAGE(RpcReqMsg)
SPACETD_WIRE_MESSAGE(ClearRpcsReqMsg)
SPACETD_WIRE_MESSAGE(StreamReqMsg)
SPACETD_WIRE_MESSAGE(LoadLevelReqMsg)
SPACETD_WIRE_MESSAGE(WelcomeMsg)
SPACETD_WIRE_MESSAGE(TimePongMsg)
SPACETD_WIRE_MESSAGE(LobbyJoinedMsg)
SPACETD_WIRE_MESSAGE(LobbyLeftMsg)
SPACETD_WIRE_MESSAGE(RoomListMsg)
SPACETD_WIRE_MESSAGE(JoinedRoomMsg)
SPACETD_WIRE_MESSAGE(JoinFailedMsg)
SPACETD_WIRE_MESSAGE(LeftRoomMsg)
SPACETD_WIRE_MESSAGE(RedirectMsg)
SPACETD_WIRE_MESSAGE(PlayerJoinedMsg)
SPACETD_WIRE_MESSAGE(PlayerLeftMsg)
SPACETD_WIRE_MESSAGE(MasterChangedMsg)
SPACETD_WIRE_MESSAGE(RoomPropsChangedMsg)
SPACETD_WIRE_MESSAGE(PlayerPropsChangedMsg)
SPACETD_WIRE_MESSAGE(RoomFlagsChangedMsg)
SPACETD_WIRE_MESSAGE(InstantiateMsg)
SPACETD_WIRE_MESSAGE(DestroyMsg)
SPACETD_WIRE_MESSAGE(RpcMsg)
SPACETD_WIRE_MESSAGE(StreamMsg)
SPACETD_WIRE_MESSAGE(LevelLoadMsg)
SPACETD_WIRE_MESSAGE(RequestRefusedMsg)
SPACETD_WIRE_MESSAGE(StreamBatchReqMsg)
SPACETD_WIRE_MESSAGE(StreamBatchMsg)
#undef SPACETD_WIRE_MESSAGE

/// The packet's opcode, or 0 for an empty packet.
inline uint8_t OpcodeOf(std::span<const uint8_t> packet) { return packet.empty() ? 0 : packet[0]; }

/// The whole packet: opcode, then fields.
template <class T>
std::vector<uint8_t> Encode(const T& message) {
  std::vector<uint8_t> out;
  WireWriter w(out);
  w.U8(static_cast<uint8_t>(T::kOp));
  Write(w, message);
  return out;
}

/// Reads a whole packet of type T. Fails on a wrong opcode, a short or over-long field, a count
/// above its limit, or bytes left over.
template <class T>
bool Decode(std::span<const uint8_t> packet, T& message) {
  if (OpcodeOf(packet) != static_cast<uint8_t>(T::kOp)) return false;
  WireReader r(packet.subspan(1));
  Read(r, message);
  return r.AtEnd();
}

}  // namespace engine::wire

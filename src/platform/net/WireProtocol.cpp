// The room protocol between NetClient and the room server: limits, values and every message.
#include "platform/net/WireProtocol.h"

#include <cmath>

namespace engine::wire {

// [SECTION] Values

bool ValidKey(const std::string& key) { return !key.empty() && key.size() <= kMaxKeyLength; }

// Steps over one encoded value without building it, under the same length and range limits as
// DecodeValue. A custom value is only measured, so no type registry is needed and its payload goes
// unchecked until it is decoded.
bool SkipValue(WireReader& r) {
  switch (static_cast<ENetValueType>(r.U8())) {
    case ENetValueType::Null:
      break;
    case ENetValueType::Bool:
      if (r.U8() > 1) r.Fail();
      break;
    case ENetValueType::Byte:
      r.U8();
      break;
    case ENetValueType::Int16:
      r.U16();
      break;
    case ENetValueType::Int32:
      r.U32();
      break;
    case ENetValueType::Float32:
      r.FiniteF32();
      break;
    case ENetValueType::Float64:
      r.FiniteF64();
      break;
    case ENetValueType::String:
    case ENetValueType::Bytes:
      r.Bytes(kMaxValueBytes);
      break;
    case ENetValueType::Custom:
      r.U8();
      r.Bytes(kMaxValueBytes);
      break;
    default:
      r.Fail();
      break;
  }
  return r.Ok();
}

// A copy of the reader finds where the value ends, then the real reader takes that many bytes.
// `out` keeps the type byte as well: an Int32 gives five bytes, one for the type and four for the
// number.
bool ReadRawValue(WireReader& r, RawValue& out) {
  size_t start = r.Position();
  WireReader probe = r;
  if (!SkipValue(probe)) {
    // The copy's failure does not reach `r`, so it is repeated here for callers that look only at
    // the reader.
    r.Fail();
    return false;
  }
  auto bytes = r.Raw(probe.Position() - start);
  out.assign(bytes.begin(), bytes.end());
  return r.Ok();
}

void WriteRawProps(WireWriter& w, const RawProps& props) {
  w.VarU32(static_cast<uint32_t>(props.size()));
  for (const auto& [key, value] : props) {
    w.Str(key);
    // Raw values already start with their type byte, and the type tells a reader how far each one
    // runs, so no length is written for them.
    w.Raw(value);
  }
}

bool ReadRawProps(WireReader& r, RawProps& out) {
  out.clear();
  uint32_t count = r.VarU32();
  // Failing here keeps the loop below from starting, so an oversized count costs no reads or
  // allocations.
  if (count > kMaxPropsPerMessage) r.Fail();
  for (uint32_t i = 0; i < count && r.Ok(); ++i) {
    std::string key = r.Str(kMaxKeyLength);
    RawValue value;
    ReadRawValue(r, value);
    if (!r.Ok()) break;
    // emplace reports false for a key already present, so a message that names one key twice fails
    // instead of silently keeping one of the values. Entries read before a failure stay in `out`,
    // which is usable only when this returns true.
    if (!ValidKey(key) || !out.emplace(std::move(key), std::move(value)).second) r.Fail();
  }
  return r.Ok();
}

void WriteValueList(WireWriter& w, const RawValueList& list) {
  w.VarU32(list.count);
  w.Raw(list.bytes);
}

// Checks the whole list on one copy of the reader, then takes its bytes in a single step. The
// count is kept beside the bytes because the bytes alone do not say how many values they hold.
bool ReadValueList(WireReader& r, RawValueList& out) {
  out.count = r.VarU32();
  out.bytes.clear();
  if (out.count > kMaxValuesPerList) r.Fail();
  if (!r.Ok()) return false;
  size_t start = r.Position();
  WireReader probe = r;
  for (uint32_t i = 0; i < out.count && probe.Ok(); ++i) SkipValue(probe);
  if (!probe.Ok()) {
    r.Fail();
    return false;
  }
  auto bytes = r.Raw(probe.Position() - start);
  out.bytes.assign(bytes.begin(), bytes.end());
  return r.Ok();
}

void WriteKeys(WireWriter& w, const std::vector<std::string>& keys) {
  w.VarU32(static_cast<uint32_t>(keys.size()));
  for (const std::string& key : keys) w.Str(key);
}

bool ReadKeys(WireReader& r, std::vector<std::string>& out) {
  out.clear();
  uint32_t count = r.VarU32();
  if (count > kMaxKeysPerList) r.Fail();
  for (uint32_t i = 0; i < count && r.Ok(); ++i) {
    std::string key = r.Str(kMaxKeyLength);
    // An empty key fails the message, but a repeated key is accepted here, unlike in ReadRawProps.
    if (r.Ok() && !ValidKey(key)) r.Fail();
    out.push_back(std::move(key));
  }
  return r.Ok();
}

// Appends to `out` and never clears it, which EncodeValues relies on to pack values back to back.
// A false return can leave part of a value behind, so the caller must then discard the buffer.
bool EncodeValue(const NetValue& value, const NetCustomTypes* types, std::vector<uint8_t>& out) {
  WireWriter w(out);
  w.U8(static_cast<uint8_t>(value.Type()));
  switch (value.Type()) {
    case ENetValueType::Null:
      return true;
    case ENetValueType::Bool:
      w.U8(*value.Get<bool>() ? 1 : 0);
      return true;
    case ENetValueType::Byte:
      w.U8(*value.Get<uint8_t>());
      return true;
    case ENetValueType::Int16:
      w.I16(*value.Get<int16_t>());
      return true;
    case ENetValueType::Int32:
      w.I32(*value.Get<int32_t>());
      return true;
    case ENetValueType::Float32:
      w.F32(*value.Get<float>());
      // The reading side takes floats through FiniteF32, so NaN and infinity are refused here,
      // where the sender can still learn of it. The bytes are already in `out` by then; only the
      // result tells the caller not to use them.
      return std::isfinite(*value.Get<float>());
    case ENetValueType::Float64:
      w.F64(*value.Get<double>());
      return std::isfinite(*value.Get<double>());
    case ENetValueType::String: {
      const std::string& s = *value.Get<std::string>();
      w.Str(s);
      return s.size() <= kMaxValueBytes;
    }
    case ENetValueType::Bytes: {
      const auto& b = *value.Get<std::vector<uint8_t>>();
      w.Bytes(b);
      return b.size() <= kMaxValueBytes;
    }
    case ENetValueType::Custom: {
      const NetCustomValue& custom = *value.Get<NetCustomValue>();
      std::vector<uint8_t> payload;
      // Without a registry, or when the type's writer refuses the object, only the type byte has
      // been added to `out`.
      if (!types || !types->Write(custom.code, custom.value, payload)) return false;
      w.U8(custom.code);
      w.Bytes(payload);
      return payload.size() <= kMaxValueBytes;
    }
  }
  return false;
}

// Reads one value and leaves the reader just behind it, so callers that expect nothing more check
// AtEnd themselves. `out` may be assigned even when the read failed; use it only on true.
bool DecodeValue(WireReader& r, const NetCustomTypes* types, NetValue& out) {
  switch (static_cast<ENetValueType>(r.U8())) {
    case ENetValueType::Null:
      out = NetValue();
      break;
    case ENetValueType::Bool: {
      uint8_t b = r.U8();
      if (b > 1) r.Fail();
      out = NetValue(b == 1);
      break;
    }
    case ENetValueType::Byte:
      out = NetValue(r.U8());
      break;
    case ENetValueType::Int16:
      out = NetValue(r.I16());
      break;
    case ENetValueType::Int32:
      out = NetValue(r.I32());
      break;
    case ENetValueType::Float32:
      out = NetValue(r.FiniteF32());
      break;
    case ENetValueType::Float64:
      out = NetValue(r.FiniteF64());
      break;
    case ENetValueType::String:
      out = NetValue(r.Str(kMaxValueBytes));
      break;
    case ENetValueType::Bytes: {
      auto bytes = r.Bytes(kMaxValueBytes);
      out = NetValue(std::vector<uint8_t>(bytes.begin(), bytes.end()));
      break;
    }
    case ENetValueType::Custom: {
      uint8_t code = r.U8();
      auto bytes = r.Bytes(kMaxValueBytes);
      // Stops before the registered type's own reader is handed bytes from a failed read.
      if (!r.Ok()) break;
      // A missing registry and a type reader that returns nothing end the same way: the whole read
      // fails, and no placeholder value is produced.
      std::optional<std::any> object = types ? types->Read(code, bytes) : std::nullopt;
      if (!object) {
        r.Fail();
        break;
      }
      out = NetValue(NetCustomValue{code, std::move(*object)});
      break;
    }
    default:
      r.Fail();
      break;
  }
  return r.Ok();
}

bool EncodeValues(std::span<const NetValue> values, const NetCustomTypes* types, RawValueList& out) {
  out.count = static_cast<uint32_t>(values.size());
  out.bytes.clear();
  // Tested on the full size, not on the 32-bit count stored above.
  if (values.size() > kMaxValuesPerList) return false;
  for (const NetValue& value : values) {
    if (!EncodeValue(value, types, out.bytes)) return false;
  }
  return true;
}

bool DecodeValues(const RawValueList& list, const NetCustomTypes* types, std::vector<NetValue>& out) {
  out.clear();
  // Checked again before the reserve below, since a list can be filled without passing through
  // ReadValueList.
  if (list.count > kMaxValuesPerList) return false;
  WireReader r(list.bytes);
  out.reserve(list.count);
  for (uint32_t i = 0; i < list.count; ++i) {
    NetValue value;
    if (!DecodeValue(r, types, value)) return false;
    out.push_back(std::move(value));
  }
  // Leftover bytes mean that the count and the contents disagree: a count of 1 over the bytes of
  // two values is refused.
  return r.AtEnd();
}

bool EncodeProps(const NetProperties& props, const NetCustomTypes* types, RawProps& out) {
  out.clear();
  if (props.size() > kMaxPropsPerMessage) return false;
  for (const auto& [key, value] : props) {
    if (!ValidKey(key)) return false;
    // A fresh buffer for each key, because EncodeValue appends and would otherwise join this value
    // to the previous one.
    RawValue raw;
    if (!EncodeValue(value, types, raw)) return false;
    out.emplace(key, std::move(raw));
  }
  return true;
}

bool DecodeProps(const RawProps& props, const NetCustomTypes* types, NetProperties& out) {
  out.clear();
  for (const auto& [key, raw] : props) {
    WireReader r(raw);
    NetValue value;
    // Each raw entry must hold exactly one value, so bytes after it fail the whole set. `out` then
    // keeps the properties decoded so far.
    if (!DecodeValue(r, types, value) || !r.AtEnd()) return false;
    out.emplace(key, std::move(value));
  }
  return true;
}

// [SECTION] Shared fields

namespace {

// Seven floats, 28 bytes, with no type bytes or length. The quaternion goes out as x, y, z, w, and
// ReadPose depends on this order.
void WritePose(WireWriter& w, const Pose& p) {
  w.F32(p.position.x);
  w.F32(p.position.y);
  w.F32(p.position.z);
  w.F32(p.rotation.x);
  w.F32(p.rotation.y);
  w.F32(p.rotation.z);
  w.F32(p.rotation.w);
}

void ReadPose(WireReader& r, Pose& p) {
  // The braces matter: initializers in a braced list are evaluated left to right, so x is read
  // before y. As arguments of an ordinary function call these reads could run in any order and mix
  // up the axes.
  p.position = {r.FiniteF32(), r.FiniteF32(), r.FiniteF32()};
  p.rotation = {r.FiniteF32(), r.FiniteF32(), r.FiniteF32(), r.FiniteF32()};
}

void WritePlayer(WireWriter& w, const PlayerWire& p) {
  w.I32(p.actor);
  w.Str(p.nickName);
  w.U8(p.inactive);
  WriteRawProps(w, p.props);
}

void ReadPlayer(WireReader& r, PlayerWire& p) {
  p.actor = r.I32();
  p.nickName = r.Str(kMaxNickLength);
  p.inactive = r.U8();
  ReadRawProps(r, p.props);
  // Actor 0 stands for the room itself, so a player's number starts at 1. The flag must be exactly
  // 0 or 1.
  if (p.actor <= 0 || p.inactive > 1) r.Fail();
}

}  // namespace

// [SECTION] Client to server

void Write(WireWriter& w, const HelloMsg& m) {
  w.U16(m.protocol);
  w.Str(m.gameVersion);
  w.F64(m.clientTime);
  // A message without features simply ends after the time, and the reader detects the byte by what
  // remains. That works only while this is the last field; one added after it would be taken for
  // the features.
  if (m.features != 0) w.U8(m.features);
}
// A failed read is recorded only in the reader, here and in the other Read overloads, so the
// caller must check r.Ok() before using the message. Each Read must take its fields in exactly the
// order its Write puts them, as nothing on the wire names them.
void Read(WireReader& r, HelloMsg& m) {
  m.protocol = r.U16();
  m.gameVersion = r.Str(kMaxVersionLength);
  m.clientTime = r.FiniteF64();
  // Written only when some bit is set, so a zero byte is an extension, not a feature set.
  m.features = 0;
  if (r.Remaining() > 0 && (m.features = r.U8()) == 0) r.Fail();
}

void Write(WireWriter& w, const TimePingMsg& m) { w.F64(m.clientTime); }
void Read(WireReader& r, TimePingMsg& m) { m.clientTime = r.FiniteF64(); }

// Messages without fields still get a Write and a Read, so they can be used through the same
// overloads as the rest.
void Write(WireWriter&, const JoinLobbyMsg&) {}
void Read(WireReader&, JoinLobbyMsg&) {}
void Write(WireWriter&, const LeaveLobbyMsg&) {}
void Read(WireReader&, LeaveLobbyMsg&) {}

void Write(WireWriter& w, const CreateRoomMsg& m) {
  w.Str(m.name);
  w.Str(m.nickName);
  w.U8(m.maxPlayers);
  w.U8(m.flags);
  w.U32(m.playerTtlMs);
  w.U32(m.emptyRoomTtlMs);
  WriteRawProps(w, m.roomProps);
  WriteKeys(w, m.lobbyKeys);
  WriteKeys(w, m.masterOnlyKeys);
  WriteRawProps(w, m.playerProps);
  WriteKeys(w, m.masterOnlyMethods);
  WriteKeys(w, m.ownerOnlyMethods);
}
// Only lengths, counts and the form of the values are checked here. An empty room name passes,
// since it asks the server to choose one, and the flags and times are taken as they come.
void Read(WireReader& r, CreateRoomMsg& m) {
  m.name = r.Str(kMaxRoomNameLength);
  m.nickName = r.Str(kMaxNickLength);
  m.maxPlayers = r.U8();
  m.flags = r.U8();
  m.playerTtlMs = r.U32();
  m.emptyRoomTtlMs = r.U32();
  ReadRawProps(r, m.roomProps);
  ReadKeys(r, m.lobbyKeys);
  ReadKeys(r, m.masterOnlyKeys);
  ReadRawProps(r, m.playerProps);
  ReadKeys(r, m.masterOnlyMethods);
  ReadKeys(r, m.ownerOnlyMethods);
}

void Write(WireWriter& w, const JoinRoomMsg& m) {
  w.Str(m.name);
  w.Str(m.nickName);
  WriteRawProps(w, m.playerProps);
  // Both rejoin fields are written for each join, so a first join has the same layout as a rejoin.
  w.I32(m.rejoinActor);
  w.U64(m.rejoinKey);
}
void Read(WireReader& r, JoinRoomMsg& m) {
  m.name = r.Str(kMaxRoomNameLength);
  m.nickName = r.Str(kMaxNickLength);
  ReadRawProps(r, m.playerProps);
  m.rejoinActor = r.I32();
  m.rejoinKey = r.U64();
}

void Write(WireWriter& w, const LeaveRoomMsg& m) { w.U8(m.becomeInactive); }
void Read(WireReader& r, LeaveRoomMsg& m) { m.becomeInactive = r.U8(); }

void Write(WireWriter& w, const SetRoomPropsMsg& m) { WriteRawProps(w, m.props); }
void Read(WireReader& r, SetRoomPropsMsg& m) { ReadRawProps(r, m.props); }
void Write(WireWriter& w, const SetPlayerPropsMsg& m) { WriteRawProps(w, m.props); }
void Read(WireReader& r, SetPlayerPropsMsg& m) { ReadRawProps(r, m.props); }

void Write(WireWriter& w, const SetRoomFlagsMsg& m) {
  w.U8(m.mask);
  w.U8(m.flags);
}
void Read(WireReader& r, SetRoomFlagsMsg& m) {
  m.mask = r.U8();
  m.flags = r.U8();
}

void Write(WireWriter& w, const InstantiateReqMsg& m) {
  w.I32(m.viewId);
  w.Str(m.templateName);
  WritePose(w, m.pose);
  w.U8(m.group);
  WriteValueList(w, m.data);
}
void Read(WireReader& r, InstantiateReqMsg& m) {
  m.viewId = r.I32();
  m.templateName = r.Str(kMaxTemplateLength);
  ReadPose(r, m.pose);
  m.group = r.U8();
  ReadValueList(r, m.data);
}

void Write(WireWriter& w, const DestroyReqMsg& m) { w.I32(m.viewId); }
void Read(WireReader& r, DestroyReqMsg& m) { m.viewId = r.I32(); }

void Write(WireWriter& w, const RpcReqMsg& m) {
  w.I32(m.viewId);
  w.U8(m.target);
  w.Str(m.method);
  WriteValueList(w, m.args);
}
void Read(WireReader& r, RpcReqMsg& m) {
  m.viewId = r.I32();
  m.target = r.U8();
  m.method = r.Str(kMaxMethodLength);
  ReadValueList(r, m.args);
  // OthersBuffered is the highest target, so 4 passes and 5 fails, and a target that passes can be
  // cast to ERpcTarget. A call must also name a method.
  if (m.target > static_cast<uint8_t>(ERpcTarget::OthersBuffered) || m.method.empty()) r.Fail();
}

void Write(WireWriter& w, const ClearRpcsReqMsg& m) { w.I32(m.viewId); }
void Read(WireReader& r, ClearRpcsReqMsg& m) { m.viewId = r.I32(); }

void Write(WireWriter& w, const StreamReqMsg& m) {
  w.I32(m.viewId);
  w.U32(m.sequence);
  w.F64(m.sendTime);
  w.Bytes(m.payload);
}
void Read(WireReader& r, StreamReqMsg& m) {
  m.viewId = r.I32();
  m.sequence = r.U32();
  m.sendTime = r.FiniteF64();
  m.payload = r.Bytes(kMaxStreamBytes);
}

void Write(WireWriter& w, const LoadLevelReqMsg& m) { w.I32(m.levelIndex); }
void Read(WireReader& r, LoadLevelReqMsg& m) {
  m.levelIndex = r.I32();
  // A request must name a real scene index; -1, which NetRoom uses for no level loaded, cannot be
  // asked for.
  if (m.levelIndex < 0) r.Fail();
}

// [SECTION] Server to client

void Write(WireWriter& w, const WelcomeMsg& m) {
  w.U16(m.protocol);
  w.F64(m.serverTime);
  w.F64(m.echoClientTime);
}
void Read(WireReader& r, WelcomeMsg& m) {
  // Another revision does not fail the read; comparing the number is left to the caller.
  m.protocol = r.U16();
  m.serverTime = r.FiniteF64();
  m.echoClientTime = r.FiniteF64();
}

void Write(WireWriter& w, const TimePongMsg& m) {
  // The echo comes first here, while WelcomeMsg puts the server time first. Both are doubles, so a
  // swapped order would still read without error and give wrong times.
  w.F64(m.echoClientTime);
  w.F64(m.serverTime);
}
void Read(WireReader& r, TimePongMsg& m) {
  m.echoClientTime = r.FiniteF64();
  m.serverTime = r.FiniteF64();
}

void Write(WireWriter&, const LobbyJoinedMsg&) {}
void Read(WireReader&, LobbyJoinedMsg&) {}
void Write(WireWriter&, const LobbyLeftMsg&) {}
void Read(WireReader&, LobbyLeftMsg&) {}

void Write(WireWriter& w, const RoomListMsg& m) {
  w.U8(m.full);
  w.VarU32(static_cast<uint32_t>(m.rooms.size()));
  for (const RoomListEntry& room : m.rooms) {
    w.Str(room.name);
    w.U8(room.playerCount);
    w.U8(room.maxPlayers);
    w.U8(room.flags);
    WriteRawProps(w, room.props);
  }
}
void Read(WireReader& r, RoomListMsg& m) {
  m.full = r.U8();
  uint32_t count = r.VarU32();
  // The list is still cleared after a failure here, so no rooms from an earlier use of `m` remain.
  if (count > kMaxRoomsPerList || m.full > 1) r.Fail();
  m.rooms.clear();
  for (uint32_t i = 0; i < count && r.Ok(); ++i) {
    RoomListEntry room;
    room.name = r.Str(kMaxRoomNameLength);
    room.playerCount = r.U8();
    room.maxPlayers = r.U8();
    room.flags = r.U8();
    ReadRawProps(r, room.props);
    m.rooms.push_back(std::move(room));
  }
}

void Write(WireWriter& w, const JoinedRoomMsg& m) {
  w.U8(m.created);
  w.Str(m.name);
  w.U8(m.maxPlayers);
  w.U8(m.flags);
  w.U32(m.playerTtlMs);
  w.U32(m.emptyRoomTtlMs);
  WriteRawProps(w, m.roomProps);
  WriteKeys(w, m.lobbyKeys);
  WriteKeys(w, m.masterOnlyKeys);
  w.I32(m.levelIndex);
  w.I32(m.masterActor);
  w.I32(m.localActor);
  w.U64(m.rejoinKey);
  w.U8(m.epoch);
  w.U32(m.nextViewSerial);
  w.U32(m.nextRoomViewSerial);
  w.VarU32(static_cast<uint32_t>(m.players.size()));
  for (const PlayerWire& p : m.players) WritePlayer(w, p);
}
void Read(WireReader& r, JoinedRoomMsg& m) {
  m.created = r.U8();
  m.name = r.Str(kMaxRoomNameLength);
  m.maxPlayers = r.U8();
  m.flags = r.U8();
  m.playerTtlMs = r.U32();
  m.emptyRoomTtlMs = r.U32();
  ReadRawProps(r, m.roomProps);
  ReadKeys(r, m.lobbyKeys);
  ReadKeys(r, m.masterOnlyKeys);
  // Taken without a range check, because a room whose master has loaded no level yet has -1.
  m.levelIndex = r.I32();
  m.masterActor = r.I32();
  m.localActor = r.I32();
  m.rejoinKey = r.U64();
  m.epoch = r.U8();
  m.nextViewSerial = r.U32();
  m.nextRoomViewSerial = r.U32();
  uint32_t count = r.VarU32();
  // The receiver's own actor number must be positive like any player's. Whether it or the master
  // appears among the players below is not checked.
  if (count > kMaxPlayersPerRoom || m.localActor <= 0) r.Fail();
  m.players.clear();
  for (uint32_t i = 0; i < count && r.Ok(); ++i) {
    PlayerWire p;
    ReadPlayer(r, p);
    m.players.push_back(std::move(p));
  }
}

void Write(WireWriter& w, const JoinFailedMsg& m) {
  w.U8(m.wasCreate);
  // Signed, because the codes include InvalidRequest, which is -2.
  w.I32(m.code);
  w.Str(m.message);
}
void Read(WireReader& r, JoinFailedMsg& m) {
  m.wasCreate = r.U8();
  m.code = r.I32();
  m.message = r.Str(kMaxMessageLength);
}

void Write(WireWriter& w, const RedirectMsg& m) {
  w.U8(m.wasCreate);
  w.Str(m.host);
  w.U16(m.port);
}
void Read(WireReader& r, RedirectMsg& m) {
  m.wasCreate = r.U8();
  m.host = r.Str(kMaxHostLength);
  m.port = r.U16();
  // Port 0 names no port a client could connect to, so such a redirect is refused as malformed.
  if (m.wasCreate > 1 || m.port == 0) r.Fail();
}

void Write(WireWriter&, const LeftRoomMsg&) {}
void Read(WireReader&, LeftRoomMsg&) {}

void Write(WireWriter& w, const PlayerJoinedMsg& m) {
  WritePlayer(w, m.player);
  w.U8(m.rejoined);
}
void Read(WireReader& r, PlayerJoinedMsg& m) {
  ReadPlayer(r, m.player);
  m.rejoined = r.U8();
}

void Write(WireWriter& w, const PlayerLeftMsg& m) {
  w.I32(m.actor);
  w.U8(m.inactive);
}
void Read(WireReader& r, PlayerLeftMsg& m) {
  m.actor = r.I32();
  m.inactive = r.U8();
}

void Write(WireWriter& w, const MasterChangedMsg& m) { w.I32(m.actor); }
void Read(WireReader& r, MasterChangedMsg& m) { m.actor = r.I32(); }

void Write(WireWriter& w, const RoomPropsChangedMsg& m) {
  w.I32(m.byActor);
  WriteRawProps(w, m.props);
}
void Read(WireReader& r, RoomPropsChangedMsg& m) {
  m.byActor = r.I32();
  ReadRawProps(r, m.props);
}

void Write(WireWriter& w, const PlayerPropsChangedMsg& m) {
  w.I32(m.actor);
  WriteRawProps(w, m.props);
}
void Read(WireReader& r, PlayerPropsChangedMsg& m) {
  m.actor = r.I32();
  ReadRawProps(r, m.props);
}

void Write(WireWriter& w, const RoomFlagsChangedMsg& m) { w.U8(m.flags); }
void Read(WireReader& r, RoomFlagsChangedMsg& m) { m.flags = r.U8(); }

// Holds what InstantiateReqMsg carries plus the creator and the server time, which a client's
// request has no field for.
void Write(WireWriter& w, const InstantiateMsg& m) {
  w.I32(m.viewId);
  w.I32(m.creator);
  w.F64(m.serverTime);
  w.Str(m.templateName);
  WritePose(w, m.pose);
  w.U8(m.group);
  WriteValueList(w, m.data);
}
void Read(WireReader& r, InstantiateMsg& m) {
  m.viewId = r.I32();
  m.creator = r.I32();
  m.serverTime = r.FiniteF64();
  m.templateName = r.Str(kMaxTemplateLength);
  ReadPose(r, m.pose);
  m.group = r.U8();
  ReadValueList(r, m.data);
}

void Write(WireWriter& w, const DestroyMsg& m) { w.I32(m.viewId); }
void Read(WireReader& r, DestroyMsg& m) { m.viewId = r.I32(); }

// Unlike RpcReqMsg this has no target, but it adds the sender and the server time. The receiver
// learns who called, not whom the call was aimed at.
void Write(WireWriter& w, const RpcMsg& m) {
  w.I32(m.viewId);
  w.I32(m.sender);
  w.F64(m.serverTime);
  w.Str(m.method);
  WriteValueList(w, m.args);
}
void Read(WireReader& r, RpcMsg& m) {
  m.viewId = r.I32();
  m.sender = r.I32();
  m.serverTime = r.FiniteF64();
  m.method = r.Str(kMaxMethodLength);
  ReadValueList(r, m.args);
}

// Adds the epoch and the sender to the fields of StreamReqMsg. The send time is the writer's own,
// carried along rather than replaced by a time of arrival.
void Write(WireWriter& w, const StreamMsg& m) {
  w.U8(m.epoch);
  w.I32(m.viewId);
  w.I32(m.sender);
  w.U32(m.sequence);
  w.F64(m.sendTime);
  w.Bytes(m.payload);
}
void Read(WireReader& r, StreamMsg& m) {
  m.epoch = r.U8();
  m.viewId = r.I32();
  m.sender = r.I32();
  m.sequence = r.U32();
  m.sendTime = r.FiniteF64();
  m.payload = r.Bytes(kMaxStreamBytes);
}

void Write(WireWriter& w, const LevelLoadMsg& m) { w.I32(m.levelIndex); }
void Read(WireReader& r, LevelLoadMsg& m) { m.levelIndex = r.I32(); }

// Entries follow each other with no size between them, which works because each payload carries
// its own length. Nothing is checked here: the caller must keep the batch between 1 and
// kMaxStreamsPerBatch entries or the reader will refuse it.
void Write(WireWriter& w, const StreamBatchReqMsg& m) {
  w.VarU32(static_cast<uint32_t>(m.entries.size()));
  for (const StreamReqMsg& entry : m.entries) Write(w, entry);
}
void Read(WireReader& r, StreamBatchReqMsg& m) {
  uint32_t count = r.VarU32();
  // Returns at once, unlike the list readers above, because the resize below would allocate
  // whatever count was sent. An empty batch is refused too.
  if (count == 0 || count > kMaxStreamsPerBatch) {
    r.Fail();
    return;
  }
  m.entries.resize(count);
  // Entries left from an earlier use of `m` are overwritten field by field. The loop does not stop
  // at a failure, but the count is already bounded.
  for (StreamReqMsg& entry : m.entries) Read(r, entry);
}

void Write(WireWriter& w, const StreamBatchMsg& m) {
  w.VarU32(static_cast<uint32_t>(m.entries.size()));
  for (const StreamMsg& entry : m.entries) Write(w, entry);
}
void Read(WireReader& r, StreamBatchMsg& m) {
  uint32_t count = r.VarU32();
  // The same early return as for the client's batch, again needed before the resize.
  if (count == 0 || count > kMaxStreamsPerBatch) {
    r.Fail();
    return;
  }
  m.entries.resize(count);
  for (StreamMsg& entry : m.entries) Read(r, entry);
}

void Write(WireWriter& w, const RequestRefusedMsg& m) {
  w.U8(m.request);
  w.I32(m.viewId);
  w.Str(m.method);
  WriteValueList(w, m.args);
}
void Read(WireReader& r, RequestRefusedMsg& m) {
  m.request = r.U8();
  m.viewId = r.I32();
  // An empty method is accepted here, unlike in RpcReqMsg, since refusals also answer requests
  // that have none, such as a destroy. For a refused call the arguments come back too, so the
  // client can undo what it already did.
  m.method = r.Str(kMaxMethodLength);
  ReadValueList(r, m.args);
}

}  // namespace engine::wire

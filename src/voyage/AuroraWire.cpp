// AuroraWire.
#include "voyage/AuroraWire.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/SyncedList.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

namespace spacetd {

namespace {

// Packs the voyage's states into bytes and checks them while unpacking. Each writer and its reader
// list the same fields in the same order, so a change to one needs the same change in the other.
// Seat count and rotation table are not part of the messages; both peers must already agree on
// them. The functions share no state, and a reader hands back its result only after the last check
// has passed.
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void WriteVec(engine::ByteWriter& out, const engine::Vector3& v) {
  out.WriteF32(v.x);
  out.WriteF32(v.y);
  out.WriteF32(v.z);
}

engine::Vector3 ReadVec(engine::ByteReader& in) {
  engine::Vector3 v;
  v.x = in.ReadF32();
  v.y = in.ReadF32();
  v.z = in.ReadF32();
  return v;
}

}  // namespace

float AuroraWire::Positive(float degrees) {
  // An angle that is NaN or infinite becomes 0, since fmod would give NaN for it.
  if (!std::isfinite(degrees)) return 0;
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in a float, which is
  // folded to 0 here to keep the range half open.
  return a >= 360.0f ? 0.0f : a;
}

uint16_t AuroraWire::AngleToU16(float degrees) {
  // Truncation loses less than one step: 90 degrees gives 16383.75, sent as 16383 and read back as
  // about 89.996.
  double packed = std::trunc(static_cast<double>(Positive(degrees)) * 65535.0 / 360.0);
  return static_cast<uint16_t>(std::min(packed, 65535.0));
}

uint8_t AuroraWire::AngleToU8(float degrees) {
  // One step is about 1.41 degrees here: 90 gives 63.75, sent as 63 and read back as about 88.94.
  double packed = std::trunc(static_cast<double>(Positive(degrees)) * 255.0 / 360.0);
  return static_cast<uint8_t>(std::min(packed, 255.0));
}

std::vector<uint8_t> AuroraWire::WriteShip(const ShipState& state) {
  engine::ByteWriter out;
  WriteVec(out, state.position);
  out.WriteU16(AngleToU16(state.angles.x));
  out.WriteU16(AngleToU16(state.angles.y));
  out.WriteU16(AngleToU16(state.angles.z));
  out.WriteI32(state.health);
  // No count goes before the heat bytes; the reader derives the length from its own seat count.
  for (uint8_t heat : state.heat) out.WriteU8(heat);
  return out.Take();
}

std::optional<AuroraWire::ShipState> AuroraWire::ReadShip(std::span<const uint8_t> bytes, size_t seats) {
  // The fixed part is 12 bytes of position, 6 of angles and 4 of health, so a ship with 4 seats
  // needs exactly 26 bytes.
  if (bytes.size() != 22 + seats) return std::nullopt;
  engine::ByteReader in(bytes);
  ShipState state;
  state.position = ReadVec(in);
  state.angles.x = U16ToAngle(in.ReadU16());
  state.angles.y = U16ToAngle(in.ReadU16());
  state.angles.z = U16ToAngle(in.ReadU16());
  state.health = in.ReadI32();
  for (size_t i = 0; i < seats; ++i) state.heat.push_back(in.ReadU8());
  if (!in.Ok() || !Finite(state.position) || state.health < 0) return std::nullopt;
  for (uint8_t heat : state.heat)
    if (!HeatByteValid(heat)) return std::nullopt;
  return state;
}

std::vector<uint8_t> AuroraWire::WriteSeat(const SeatState& state) {
  engine::ByteWriter out;
  out.WriteU16(state.aimShipId);
  WriteVec(out, state.target);
  out.WriteBool(state.shooting);
  out.WriteU8(state.heat);
  return out.Take();
}

std::optional<AuroraWire::SeatState> AuroraWire::ReadSeat(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSeatBytes) return std::nullopt;
  engine::ByteReader in(bytes);
  SeatState state;
  state.aimShipId = in.ReadU16();
  state.target = ReadVec(in);
  // Read as a byte rather than a bool so that values from 2 to 255 can be told apart and refused
  // below.
  uint8_t shooting = in.ReadU8();
  state.shooting = shooting == 1;
  state.heat = in.ReadU8();
  if (!in.Ok() || !Finite(state.target) || shooting > 1 || !HeatByteValid(state.heat)) return std::nullopt;
  return state;
}

uint8_t AuroraWire::HeatByte(float heat, float capacity, bool overheated) {
  float percent = capacity > 0 ? heat / capacity * 100.0f : 0.0f;
  // NaN and infinity become 0 first, because converting them to int is undefined.
  int value = std::isfinite(percent) ? static_cast<int>(std::trunc(percent)) : 0;
  // The clamp keeps the value in the low seven bits, leaving bit 7 for the flag. Heat 45 of 60 is
  // 75, and with the overheated flag the byte is 75 + 128 = 203.
  value = std::clamp(value, 0, 100);
  return static_cast<uint8_t>(value | (overheated ? 0x80 : 0));
}

uint8_t AuroraWire::IndicatorByte(bool shown, int percent) {
  // A shown indicator at 40 percent becomes 40 + 128 = 168; hidden, it is 40.
  return static_cast<uint8_t>(std::clamp(percent, 0, 100) | (shown ? 0x80 : 0));
}

// The list is written as it stands. ReadShips refuses more than kMaxShips entries or ships out of
// id order, so the caller has to supply a list that keeps to both.
std::vector<uint8_t> AuroraWire::WriteShips(const ShipList& list, const Templates& syncRotation) {
  engine::ByteWriter out;
  out.WriteU16(static_cast<uint16_t>(list.killed.size()));
  for (const KillRecord& kill : list.killed) {
    out.WriteU16(kill.id);
    out.WriteU8(kill.prefabId);
    WriteVec(out, kill.position);
  }
  out.WriteU16(static_cast<uint16_t>(list.ships.size()));
  for (const ShipRecord& ship : list.ships) {
    out.WriteU16(ship.id);
    out.WriteU8(ship.prefabId);
    out.WriteU8(static_cast<uint8_t>(std::min<int>(ship.health, 100) | (ship.shooting ? 0x80 : 0)));
    WriteVec(out, ship.position);
    // Angles follow only for templates marked in the table, so a record takes 16 or 19 bytes. A
    // template outside the table gets none.
    if (ship.prefabId < syncRotation.size() && syncRotation[ship.prefabId]) {
      out.WriteU8(AngleToU8(ship.angles.x));
      out.WriteU8(AngleToU8(ship.angles.y));
      out.WriteU8(AngleToU8(ship.angles.z));
    }
  }
  return out.Take();
}

std::optional<AuroraWire::ShipList> AuroraWire::ReadShips(std::span<const uint8_t> bytes, const Templates& syncRotation) {
  engine::ByteReader in(bytes);
  ShipList list;
  // A kill takes 15 bytes: 2 for the id, 1 for the template and 12 for the position. Three kills
  // therefore need at least 45 bytes after the count.
  uint16_t killed = in.ReadU16();
  // Each count is checked against the bytes left before anything is sized by it.
  if (!in.Ok() || killed > kMaxShips || in.Remaining() < killed * 15u) return std::nullopt;
  list.killed.reserve(killed);
  for (uint16_t i = 0; i < killed; ++i) {
    KillRecord kill;
    kill.id = in.ReadU16();
    kill.prefabId = in.ReadU8();
    kill.position = ReadVec(in);
    if (!in.Ok() || kill.prefabId >= syncRotation.size() || !Finite(kill.position)) return std::nullopt;
    list.killed.push_back(kill);
  }
  uint16_t count = in.ReadU16();
  // 16 bytes is the smallest ship record. Records with angles need 3 more, so this is only a lower
  // bound, and the Ok test in the loop catches a message that ends early.
  if (!in.Ok() || count > kMaxShips || in.Remaining() < count * 16u) return std::nullopt;
  list.ships.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    ShipRecord ship;
    ship.id = in.ReadU16();
    ship.prefabId = in.ReadU8();
    // Has to come before the table is indexed by this template further down.
    if (!in.Ok() || ship.prefabId >= syncRotation.size()) return std::nullopt;
    uint8_t state = in.ReadU8();
    ship.health = state & 0x7F;
    ship.shooting = (state & 0x80) != 0;
    ship.position = ReadVec(in);
    if (syncRotation[ship.prefabId]) {
      ship.angles.x = U8ToAngle(in.ReadU8());
      ship.angles.y = U8ToAngle(in.ReadU8());
      ship.angles.z = U8ToAngle(in.ReadU8());
    }
    if (!in.Ok() || ship.health > 100 || !Finite(ship.position)) return std::nullopt;
    // Neighbouring ids are compared with SerialId::Less, so a list that is accepted is in that
    // order.
    if (!list.ships.empty() && !SerialId::Less(list.ships.back().id, ship.id)) return std::nullopt;
    list.ships.push_back(ship);
  }
  // Left-over bytes reject the whole list, as they would if the peers' rotation tables differed.
  if (!in.Ok() || in.Remaining() != 0) return std::nullopt;
  return list;
}

}  // namespace spacetd

// ShipList.
#include "multiplayer/ShipList.h"

#include <cmath>

#include "multiplayer/SyncedList.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/Deflate.h"

namespace spacetd {

namespace {

constexpr int kBestCompression = 9;

bool SendsData(const ShipListTables& tables, uint8_t type) {
  return type < tables.syncDataByType.size() && tables.syncDataByType[type];
}

void WriteRecord(engine::ByteWriter& out, const ShipData& ship, const ShipListTables& tables) {
  out.WriteU16(ship.shipId);
  out.WriteU8(static_cast<uint8_t>((ship.gateId & 0x0F) | ((ship.shipType & 0x07) << 4) | (ship.syncRotation ? 0x80 : 0)));
  out.WriteU8(static_cast<uint8_t>((ship.health & 0x7F) | (ship.shooting ? 0x80 : 0)));
  const int bits = ShipList::CompressData ? ShipList::CompressedPositionBits : 24;
  out.WriteF32(ShipList::RoundToSignificantBits(ship.pos.x, bits));
  out.WriteF32(ShipList::RoundToSignificantBits(ship.pos.y, bits));
  out.WriteF32(ShipList::RoundToSignificantBits(ship.pos.z, bits));
  if (ship.syncRotation) {
    engine::Vector3 angles = engine::Quat::EulerAngles(ship.rotation);
    out.WriteU8(ShipList::AngleToByte(angles.x));
    out.WriteU8(ShipList::AngleToByte(angles.y));
    out.WriteU8(ShipList::AngleToByte(angles.z));
  }
  if (SendsData(tables, ship.shipType)) out.WriteU8(ship.data);
}

bool ReadRecord(engine::ByteReader& in, const ShipListTables& tables, ShipData& ship) {
  ship.shipId = in.ReadU16();
  uint8_t gateType = in.ReadU8();
  uint8_t healthShooting = in.ReadU8();
  ship.gateId = gateType & 0x0F;
  ship.shipType = (gateType >> 4) & 0x07;
  ship.syncRotation = (gateType & 0x80) != 0;
  ship.health = healthShooting & 0x7F;
  ship.shooting = (healthShooting & 0x80) != 0;
  ship.pos.x = in.ReadF32();
  ship.pos.y = in.ReadF32();
  ship.pos.z = in.ReadF32();
  if (ship.syncRotation) {
    float x = ShipList::ByteToAngle(in.ReadU8());
    float y = ShipList::ByteToAngle(in.ReadU8());
    float z = ShipList::ByteToAngle(in.ReadU8());
    ship.rotation = engine::Quat::Euler(x, y, z);
  }
  if (ship.shipType >= tables.syncDataByType.size() || ship.gateId >= tables.gateCount) return false;
  if (tables.syncDataByType[ship.shipType]) ship.data = in.ReadU8();
  if (ship.health > 100) return false;
  return std::isfinite(ship.pos.x) && std::isfinite(ship.pos.y) && std::isfinite(ship.pos.z) && in.Ok();
}

std::optional<ShipList> ReadPlain(std::span<const uint8_t> bytes, const ShipListTables& tables) {
  engine::ByteReader in(bytes);
  if (in.Remaining() < 4) return std::nullopt;
  int32_t count = in.ReadI32();
  if (count < 0 || count > ShipList::kMaxShips || static_cast<size_t>(count) * ShipList::kFixedBytes > in.Remaining())
    return std::nullopt;
  ShipList list;
  list.shipList.resize(static_cast<size_t>(count));
  for (ShipData& ship : list.shipList)
    if (!ReadRecord(in, tables, ship)) return std::nullopt;
  if (in.Remaining() != 0 || !in.Ok()) return std::nullopt;
  if (!SerialId::Ascending(list.shipList, [](const ShipData& s) { return s.shipId; })) return std::nullopt;
  return list;
}

}  // namespace

float ShipList::RoundToSignificantBits(float value, int bits) {
  if (bits < 1 || bits >= 24 || value == 0 || !std::isfinite(value)) return value;
  int exponent = 0;
  const float mantissa = std::frexp(value, &exponent);  // 0.5 <= |mantissa| < 1
  const float scale = std::ldexp(1.0f, bits);
  return std::ldexp(std::nearbyint(mantissa * scale) / scale, exponent);
}

uint8_t ShipList::AngleToByte(float degrees) {
  if (!(degrees > 0)) return 0;
  if (degrees >= 360) return 255;
  return static_cast<uint8_t>(degrees * 255.0f / 360.0f);
}

std::vector<uint8_t> ShipList::Serialize(const ShipList& list, const ShipListTables& tables) {
  engine::ByteWriter out;
  out.WriteI32(static_cast<int32_t>(list.shipList.size()));
  for (const ShipData& ship : list.shipList) WriteRecord(out, ship, tables);
  if (!CompressData) return out.Take();
  return engine::Deflate::Compress(out.Bytes(), kBestCompression);
}

std::optional<ShipList> ShipList::Deserialize(std::span<const uint8_t> bytes, const ShipListTables& tables) {
  if (!CompressData) return ReadPlain(bytes, tables);
  std::optional<std::vector<uint8_t>> inflated = engine::Deflate::Decompress(bytes, kMaxInflatedBytes);
  if (!inflated) return std::nullopt;
  return ReadPlain(*inflated, tables);
}

}  // namespace spacetd

// ShipList.
#include "multiplayer/ShipList.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/SyncedList.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/Deflate.h"

namespace spacetd {

namespace {

// Packs the enemy ship list into bytes, unpacks and checks it on arrival, and decides on which
// ticks a list may go. Serialize writes one field of every ship after another and may deflate the
// result; Deserialize undoes both steps and gives nothing at the first broken rule. WritePlain and
// ReadPlain must make the same passes in the same order, since the bytes carry no field markers.
// Both need matching tables too, because these decide which ships have a data byte.
constexpr int kBestCompression = 9;

bool SendsData(const ShipListTables& tables, uint8_t type) {
  return type < tables.syncDataByType.size() && tables.syncDataByType[type];
}

float Axis(const engine::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float& Axis(engine::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Far(const engine::Vector3& pos) {
  return !ShipList::Within(pos.x) || !ShipList::Within(pos.y) || !ShipList::Within(pos.z);
}

void WriteIds(engine::ByteWriter& out, const std::vector<ShipData>& ships) {
  out.WriteU16(ships[0].shipId);
  for (size_t i = 1; i < ships.size(); ++i) {
    // The subtraction wraps at 16 bits, so id 2 after 65535 is a gap of 3. Ids 10, 12 and 400 go
    // as 10, gap 2, then 0 and 400, since a gap of 388 does not fit a byte.
    const uint16_t gap = static_cast<uint16_t>(ships[i].shipId - ships[i - 1].shipId);
    if (gap >= 1 && gap <= 255) {
      out.WriteU8(static_cast<uint8_t>(gap));
    } else {
      out.WriteU8(0);
      out.WriteU16(ships[i].shipId);
    }
  }
}

void WritePositions(engine::ByteWriter& out, const std::vector<ShipData>& ships) {
  for (int axis = 0; axis < 3; ++axis) {
    uint16_t before = 0;
    for (const ShipData& ship : ships) {
      const uint16_t fixed = static_cast<uint16_t>(ShipList::ToFixed(Axis(ship.pos, axis)));
      // Ships at 10 m and 10.5 m have fixed values 320 and 336, so 320 and 16 are sent. A step too
      // long for 16 signed bits wraps here and wraps back when the reader adds it up.
      out.WriteU16(static_cast<uint16_t>(fixed - before));
      before = fixed;
    }
  }
  size_t far = 0;
  for (const ShipData& ship : ships) far += Far(ship.pos) ? 1 : 0;
  out.WriteU16(static_cast<uint16_t>(far));
  for (size_t i = 0; i < ships.size(); ++i) {
    if (!Far(ships[i].pos)) continue;
    out.WriteU16(static_cast<uint16_t>(i));
    for (int axis = 0; axis < 3; ++axis) {
      const float value = Axis(ships[i].pos, axis);
      // A coordinate that is not finite makes the ship far as well; it goes as 0 because
      // ReadPositions refuses the whole list over one such value.
      out.WriteF32(std::isfinite(value) ? value : 0.0f);
    }
  }
}

std::vector<uint8_t> WritePlain(const ShipList& list, const ShipListTables& tables) {
  const std::vector<ShipData>& ships = list.shipList;
  engine::ByteWriter out;
  out.WriteI32(static_cast<int32_t>(ships.size()));
  if (ships.empty()) return out.Take();
  WriteIds(out, ships);
  for (const ShipData& ship : ships)
    out.WriteU8(static_cast<uint8_t>((ship.gateId & 0x0F) | ((ship.shipType & 0x07) << 4) | (ship.syncRotation ? 0x80 : 0)));
  for (const ShipData& ship : ships) out.WriteU8(static_cast<uint8_t>((ship.health & 0x7F) | (ship.shooting ? 0x80 : 0)));
  WritePositions(out, ships);
  for (const ShipData& ship : ships) {
    if (!ship.syncRotation) continue;
    engine::Vector3 angles = engine::Quat::EulerAngles(ship.rotation);
    out.WriteU8(ShipList::AngleToByte(angles.x));
    out.WriteU8(ShipList::AngleToByte(angles.y));
    out.WriteU8(ShipList::AngleToByte(angles.z));
  }
  // The type is masked as in the gate/type byte, so the choice rests on the type the reader will
  // see.
  for (const ShipData& ship : ships)
    if (SendsData(tables, ship.shipType & 0x07)) out.WriteU8(ship.data);
  return out.Take();
}

bool ReadIds(engine::ByteReader& in, std::vector<ShipData>& ships) {
  ships[0].shipId = in.ReadU16();
  for (size_t i = 1; i < ships.size(); ++i) {
    const uint8_t gap = in.ReadU8();
    ships[i].shipId = gap != 0 ? static_cast<uint16_t>(ships[i - 1].shipId + gap) : in.ReadU16();
  }
  return in.Ok() && SerialId::Ascending(ships, [](const ShipData& s) { return s.shipId; });
}

bool ReadPositions(engine::ByteReader& in, std::vector<ShipData>& ships) {
  for (int axis = 0; axis < 3; ++axis) {
    uint16_t fixed = 0;
    for (ShipData& ship : ships) {
      fixed = static_cast<uint16_t>(fixed + in.ReadU16());
      Axis(ship.pos, axis) = ShipList::FromFixed(static_cast<int16_t>(fixed));
    }
  }
  const uint16_t far = in.ReadU16();
  if (far > ships.size()) return false;
  int32_t before = -1;
  for (uint16_t n = 0; n < far; ++n) {
    const uint16_t index = in.ReadU16();
    // Starting from -1 lets index 0 through, and asking for a rise each time rules out a ship
    // named twice.
    if (!in.Ok() || static_cast<int32_t>(index) <= before || index >= ships.size()) return false;
    before = index;
    for (int axis = 0; axis < 3; ++axis) {
      const float value = in.ReadF32();
      if (!std::isfinite(value)) return false;
      Axis(ships[index].pos, axis) = value;
    }
  }
  return in.Ok();
}

std::optional<ShipList> ReadPlain(std::span<const uint8_t> bytes, const ShipListTables& tables) {
  engine::ByteReader in(bytes);
  if (in.Remaining() < 4) return std::nullopt;
  const int32_t count = in.ReadI32();
  if (count < 0 || count > ShipList::kMaxShips) return std::nullopt;
  ShipList list;
  if (count == 0) return in.Remaining() == 0 ? std::optional<ShipList>(std::move(list)) : std::nullopt;
  // The first id takes a byte more than a gap.
  if (static_cast<size_t>(count) * ShipList::kMinShipBytes + 1 > in.Remaining()) return std::nullopt;
  std::vector<ShipData>& ships = list.shipList;
  // Memory is taken only once the count has been held against the bytes present: 2048 ships need
  // at least 18433 after the count.
  ships.resize(static_cast<size_t>(count));
  if (!ReadIds(in, ships)) return std::nullopt;
  for (ShipData& ship : ships) {
    const uint8_t gateType = in.ReadU8();
    ship.gateId = gateType & 0x0F;
    ship.shipType = (gateType >> 4) & 0x07;
    ship.syncRotation = (gateType & 0x80) != 0;
    // The data pass below indexes the table by type with no check of its own, so this test has to
    // come before it.
    if (ship.shipType >= tables.syncDataByType.size() || ship.gateId >= tables.gateCount) return std::nullopt;
  }
  for (ShipData& ship : ships) {
    const uint8_t healthShooting = in.ReadU8();
    ship.health = healthShooting & 0x7F;
    ship.shooting = (healthShooting & 0x80) != 0;
    if (ship.health > 100) return std::nullopt;
  }
  if (!in.Ok() || !ReadPositions(in, ships)) return std::nullopt;
  for (ShipData& ship : ships) {
    if (!ship.syncRotation) continue;
    // Separate statements fix the reading order x, y, z; as arguments of a single call the reads
    // could run in another order.
    const float x = ShipList::ByteToAngle(in.ReadU8());
    const float y = ShipList::ByteToAngle(in.ReadU8());
    const float z = ShipList::ByteToAngle(in.ReadU8());
    ship.rotation = engine::Quat::Euler(x, y, z);
  }
  for (ShipData& ship : ships)
    if (tables.syncDataByType[ship.shipType]) ship.data = in.ReadU8();
  if (!in.Ok() || in.Remaining() != 0) return std::nullopt;
  return list;
}

}  // namespace

bool ShipList::Within(float metres) {
  // Rounds just as ToFixed does, so the two agree at the edge: 1023.98 m rounds to 32767 steps and
  // still fits.
  return std::isfinite(metres) && std::fabs(std::nearbyint(metres / kPositionStep)) <= static_cast<float>(kMaxFixed);
}

int16_t ShipList::ToFixed(float metres) {
  if (!std::isfinite(metres)) return 0;
  const float fixed = std::nearbyint(metres / kPositionStep);
  if (fixed > static_cast<float>(kMaxFixed)) return kMaxFixed;
  if (fixed < -static_cast<float>(kMaxFixed)) return -kMaxFixed;
  return static_cast<int16_t>(fixed);
}

uint8_t ShipList::AngleToByte(float degrees) {
  // The negated test also catches NaN, which must not reach the cast. As the cast truncates, 90
  // degrees becomes 63 and comes back as about 88.9.
  if (!(degrees > 0)) return 0;
  if (degrees >= 360) return 255;
  return static_cast<uint8_t>(degrees * 255.0f / 360.0f);
}

std::vector<uint8_t> ShipList::Serialize(const ShipList& list, const ShipListTables& tables) {
  std::vector<uint8_t> plain = WritePlain(list, tables);
  if (!CompressData) return plain;
  return engine::Deflate::Compress(plain, kBestCompression);
}

std::optional<ShipList> ShipList::Deserialize(std::span<const uint8_t> bytes, const ShipListTables& tables) {
  if (!CompressData) return ReadPlain(bytes, tables);
  std::optional<std::vector<uint8_t>> inflated = engine::Deflate::Decompress(bytes, kMaxInflatedBytes);
  if (!inflated) return std::nullopt;
  return ReadPlain(*inflated, tables);
}

// At 10 ticks per second each tick earns 819.2 bytes. A first list of 2000 bytes goes at once and
// leaves -1180.8; the next tick reaches only -361.6 and is skipped, and the one after reaches
// 457.6 and sends.
bool ShipListPacing::Admit(size_t bytes, int ticksPerSecond) {
  const double perTick = kBytesPerSecond / std::max(ticksPerSecond, 1);
  // Credit does not pile up over quiet ticks: a long list after short ones waits as it should.
  credit = std::min(credit + perTick, perTick);
  // Only the debt of earlier lists counts here, not the size of this one, and after four skipped
  // ticks a list goes whatever the debt.
  if (credit < 0 && skipped < kMostSkipped) {
    ++skipped;
    return false;
  }
  skipped = 0;
  // The debt never passes what the longest wait pays back, so the wait decides.
  credit = std::max(credit - static_cast<double>(bytes), -perTick * (kMostSkipped + 1));
  return true;
}

}  // namespace spacetd

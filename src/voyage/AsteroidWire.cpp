// AsteroidWire.
#include "voyage/AsteroidWire.h"

#include <algorithm>
#include <cmath>

#include "multiplayer/SyncedList.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "voyage/AuroraWire.h"

namespace spacetd {

namespace {
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// trunc(a * 255 / 360), with a ten-thousandth of a step to spare: an angle read from a byte
// (byte * 360 / 255 in floats) can land a hair below its step, and would be written back one
// byte lower without it.
uint8_t PackAngle(float degrees) {
  // 90 degrees gives 63.75 and is sent as 63, which reads back as about 88.9, so an angle loses up
  // to one step of roughly 1.4 degrees.
  double packed = std::trunc(static_cast<double>(AuroraWire::Positive(degrees)) * 255.0 / 360.0 + 1e-4);
  // Without the cap, 359.9999 degrees plus the spare would truncate to 255, and that byte reads
  // back as a full turn.
  return static_cast<uint8_t>(std::min(packed, 254.0));
}
}  // namespace

std::vector<uint8_t> AsteroidWire::Write(const List& list, const Templates& syncRotation) {
  engine::ByteWriter out;
  const size_t removed = std::min(list.removed.size(), kMaxRecords);
  out.WriteU16(static_cast<uint16_t>(removed));
  for (size_t i = 0; i < removed; ++i) out.WriteU16(list.removed[i]);
  // Records go out in the list's own order, and Read refuses a list whose ids do not ascend, so
  // the caller has to keep it sorted by serial id.
  const size_t count = std::min(list.asteroids.size(), kMaxRecords);
  out.WriteU16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const Record& r = list.asteroids[i];
    out.WriteU16(r.id);
    out.WriteU8(r.prefabId);
    out.WriteU8(r.size);
    // Read refuses a whole message for one health above 100, so the value is clamped here.
    out.WriteU8(std::min<uint8_t>(r.health, 100));
    out.WriteF32(r.position.x);
    out.WriteF32(r.position.y);
    out.WriteF32(r.position.z);
    // Nothing in the message tells whether angles follow. Both peers need the same table, or the
    // reader takes the next record's bytes for angles.
    if (r.prefabId < syncRotation.size() && syncRotation[r.prefabId]) {
      out.WriteU8(PackAngle(r.angles.x));
      out.WriteU8(PackAngle(r.angles.y));
      out.WriteU8(PackAngle(r.angles.z));
    }
  }
  return out.Take();
}

std::optional<AsteroidWire::List> AsteroidWire::Read(std::span<const uint8_t> bytes, const Templates& syncRotation) {
  engine::ByteReader in(bytes);
  List list;
  uint16_t removed = in.ReadU16();
  // Each count is checked against the cap and the bytes left before anything is sized by it.
  if (!in.Ok() || removed > kMaxRecords || in.Remaining() < removed * 2u) return std::nullopt;
  list.removed.reserve(removed);
  for (uint16_t i = 0; i < removed; ++i) list.removed.push_back(in.ReadU16());
  uint16_t count = in.ReadU16();
  // 17 bytes is a record without angles (2 + 1 + 1 + 1 + 12), so this is a lower bound; missing
  // angle bytes are caught by the check at the end of each record.
  if (!in.Ok() || count > kMaxRecords || in.Remaining() < count * kRecordBytes) return std::nullopt;
  list.asteroids.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    Record r;
    r.id = in.ReadU16();
    r.prefabId = in.ReadU8();
    // Has to come before the table is indexed below.
    if (!in.Ok() || r.prefabId >= syncRotation.size()) return std::nullopt;
    r.size = in.ReadU8();
    r.health = in.ReadU8();
    r.position.x = in.ReadF32();
    r.position.y = in.ReadF32();
    r.position.z = in.ReadF32();
    if (syncRotation[r.prefabId]) {
      r.angles.x = AuroraWire::U8ToAngle(in.ReadU8());
      r.angles.y = AuroraWire::U8ToAngle(in.ReadU8());
      r.angles.z = AuroraWire::U8ToAngle(in.ReadU8());
    }
    if (!in.Ok() || r.size == 0 || r.health > 100 || !Finite(r.position)) return std::nullopt;
    if (!list.asteroids.empty() && !SerialId::Less(list.asteroids.back().id, r.id)) return std::nullopt;
    list.asteroids.push_back(r);
  }
  // Bytes left over mean the two sides disagree on the layout, so the whole list is dropped
  // instead of part of it being used.
  if (!in.Ok() || in.Remaining() != 0) return std::nullopt;
  return list;
}

}  // namespace spacetd

// SyncedList: what every mirrored list of a match shares. The master gives each entry (enemy
// ship, rocket, asteroid) a 16-bit id in increasing order and streams its live entries in id
// order; the other players merge each list into their mirrors in one pass, by id, and move each
// mirror smoothly toward where the master last reported it, extrapolated by the message's age.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

namespace spacetd {

/// 16-bit ids compared as serial numbers: the counter wraps from 65535 to 0, and of two ids less
/// than half the space apart the one issued earlier comes first (so 65535 comes before 2).
struct SerialId {
  static constexpr bool Less(uint16_t a, uint16_t b) {
    return a != b && static_cast<uint16_t>(b - a) < 0x8000u;
  }
  /// Every id comes after the one before it.
  template <class List, class IdOf>
  static bool Ascending(const List& list, IdOf idOf) {
    for (size_t i = 1; i < list.size(); ++i)
      if (!Less(idOf(list[i - 1]), idOf(list[i]))) return false;
    return true;
  }
};

/// Merges `records` into `mirrors`, both in ascending id order, in one pass: a mirror whose id
/// comes before the next record's is gone from the master (remove), a record without a mirror
/// gets one in its place (create; false skips the record), equal ids are updated (apply).
/// Mirrors left after the last record are removed, the last first. `scratch` is reused storage.
template <class Mirror, class Record, class MirrorId, class RecordId, class Create, class Apply, class Remove>
void MergeById(std::vector<Mirror>& mirrors, const std::vector<Record>& records, std::vector<Mirror>& scratch,
               MirrorId mirrorId, RecordId recordId, Create create, Apply apply, Remove remove) {
  scratch.clear();
  scratch.reserve(records.size());
  size_t m = 0;
  for (const Record& record : records) {
    const uint16_t id = recordId(record);
    while (m < mirrors.size() && SerialId::Less(mirrorId(mirrors[m]), id)) remove(mirrors[m++]);
    if (m < mirrors.size() && mirrorId(mirrors[m]) == id) {
      apply(mirrors[m], record);
      scratch.push_back(std::move(mirrors[m++]));
      continue;
    }
    Mirror made{};
    if (create(record, made)) scratch.push_back(std::move(made));
  }
  for (size_t last = mirrors.size(); last > m; --last) remove(mirrors[last - 1]);
  mirrors.swap(scratch);
  scratch.clear();
}

/// The smoothing step of mirrors: each fixed step a mirror moves a fifth of the way toward the
/// reported position carried forward by the message's age, and turns a fifth of the way.
struct MirrorSmoothing {
  static constexpr float kStep = 0.2f;

  /// Seconds since the master wrote the message, counting the way back as the round trip.
  static float MessageAge(int roundTripMs, double serverNow, double sentServerTime) {
    return static_cast<float>(roundTripMs * 0.001 + (serverNow - sentServerTime));
  }
  static engine::Vector3 StepPosition(const engine::Vector3& current, const engine::Vector3& reported,
                                      const engine::Vector3& velocity, float age) {
    engine::Vector3 target = reported + velocity * age;
    return current + (target - current) * kStep;
  }
  static engine::Quaternion StepRotation(const engine::Quaternion& current, const engine::Quaternion& reported) {
    return engine::Quat::Lerp(current, reported, kStep);
  }
};

}  // namespace spacetd

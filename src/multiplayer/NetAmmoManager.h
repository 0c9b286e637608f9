// NetAmmoManager: the projectile replicator of the warp-gate modes, the match's projectile
// register. The master registers every rocket it flies and streams the live ones (id, kind,
// orientation, position) with a short ring of the ids that hit something lately; the other
// players keep a pooled look-alike per listed rocket, merged by id, smoothed toward the reports,
// and show a hit effect for a rocket that is gone from the list and found in the ring.
//
//   u16 count, then per rocket: u16 id | u8 kind | 3 x u8 angles x, y, z (each in [0, 360),
//   times 100/360, truncated) | 3 x f32 position; then the ring, bufferHittedAmmo x u16 in slot order
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/AmmoData.h"
#include "core/ProjectileRegistry.h"
#include "platform/net/NetTypes.h"

namespace spacetd {

class NetAmmoItem;
class NetView;
class ZPoolerObjects;

struct NetAmmoPool {
  engine::Ref<engine::GameObject> ammoPrefab;
  engine::Ref<engine::GameObject> hitPrefab;
  std::vector<engine::Ref<NetAmmoItem>> ammoPool;
  std::shared_ptr<ZPoolerObjects> hitPooler;
};

class NetAmmoManager : public ProjectileRegistry {
  ENGINE_COMPONENT(NetAmmoManager)
 public:
  static constexpr const char* kTemplate = "NetAmmoManager";
  static constexpr size_t kRecordBytes = 18;
  /// Most rockets a received list may name.
  static constexpr uint16_t kMaxAmmo = 2048;
  /// Largest hit ring a manager may have.
  static constexpr int kMaxRing = 256;

  static NetAmmoManager* Instance() { return dynamic_cast<NetAmmoManager*>(ProjectileRegistry::Instance()); }

  /// One received message.
  struct Message {
    std::vector<AmmoData> records;
    std::vector<uint16_t> ring;
  };
  /// One Euler angle as the list carries it: brought into [0, 360), times 100/360, truncated.
  static uint8_t AngleToByte(float degrees);
  static float ByteToAngle(uint8_t packed) { return static_cast<float>(packed) * 360.0f / 100.0f; }
  /// The records' ids, kinds, `angles` and positions, then the ring.
  static std::vector<uint8_t> Write(const std::vector<const AmmoData*>& records, const std::vector<uint16_t>& ring);
  /// Nothing unless the count and the ring of `ringSize` fill the bytes exactly, every kind is
  /// below `poolCount`, the ids ascend and every position is finite.
  static std::optional<Message> Read(std::span<const uint8_t> bytes, size_t ringSize, size_t poolCount);

  // [SECTION] Designer data
  std::vector<NetAmmoPool> listPools;
  int bufferHittedAmmo = 10;

  // [SECTION] Run-time
  float TimeSinceUpdate = 0;
  uint16_t ammoId = 1;
  /// Master: the live rockets' records in id order.
  std::vector<std::shared_ptr<AmmoData>> ammoList;
  /// Other players: the list last received.
  std::vector<AmmoData> receivedList;
  std::vector<engine::Ref<NetAmmoItem>> activeBullets;
  std::vector<uint16_t> bufferAmmo;
  int bufferIndex = 0;
  engine::Ref<NetView> view;
  bool serialized = false;
  double sentServerTime = 0;
  int viewId = 0;

  std::shared_ptr<AmmoData> SpawnMasterAmmo(uint8_t ammoType, engine::Transform* owner) override;
  void RemoveAmmo(AmmoData& record, bool hitted) override;
  bool InRing(uint16_t id) const;

  /// Master: each record takes its rocket's pose; records of rockets gone without a word are
  /// dropped. Then the message.
  std::vector<uint8_t> WriteStream();
  /// Other players: a received message (already checked) and its send time.
  void Receive(Message message, double sendTime);
  /// Other players: one fixed step.
  void ClientStep(double serverNow, int roundTripMs);
  bool IsMine() const;

  static void RegisterTemplate(std::function<void(NetAmmoManager&)> configure);

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  bool CreateItem(const AmmoData& record, engine::Ref<NetAmmoItem>& made);
  void RemoveItem(NetAmmoItem& item);
  std::vector<engine::Ref<NetAmmoItem>> scratch_;
};

}  // namespace spacetd

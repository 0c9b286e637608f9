// ZBoozinga: the scene's explosion pools, three small kinds and three big ones, from which death
// and destruction effects take their explosions by kind, place, size and parent. The explosion
// templates switch themselves off once played, which returns them to their pools.
#pragma once
#include <cstdint>
#include <memory>

#include "core/ZPoolerObjects.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

enum class ESmallExplosion : uint8_t { none = 0, small = 1, spikes = 2, sparkles = 3 };
enum class EBigExplosion : uint8_t { none = 0, big = 1, bigBoss = 2, sparkles = 3 };

class ZBoozinga : public engine::Component {
  ENGINE_COMPONENT(ZBoozinga)
 public:
  static constexpr const char* kTag = "boozinga";

  ZBoozinga() = default;
  /// A copy starts without pools: the pools belong to the original.
  ZBoozinga(const ZBoozinga& other);

  engine::Ref<engine::GameObject> smallExplosion, smallSpikes, smallSparkles;
  engine::Ref<engine::GameObject> bigExplosion, bossExplosion, bigSparkles;

  /// The registered manager, else the one on the scene object tagged "boozinga"; none without.
  static ZBoozinga* GetInstance();

  // Size-range forms: local scale drawn from [minSize, maxSize], so it also carries the parent's scale.
  static engine::GameObject* ActivateSmallBoom(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateSpikesBoom(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateSmallSparkles(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateBigBoom(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateBossBoom(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateBigSparkles(const engine::Vector3& position, float minSize, float maxSize, engine::Transform* parent = nullptr);
  // Fixed-size forms: the world size stays `size` whatever the parent's scale.
  static engine::GameObject* ActivateSmallBoom(const engine::Vector3& position, float size, engine::Transform* parent);
  static engine::GameObject* ActivateSpikesBoom(const engine::Vector3& position, float size, engine::Transform* parent);
  static engine::GameObject* ActivateSmallSparkles(const engine::Vector3& position, float size, engine::Transform* parent);
  /// One explosion of the kind in the size-range form; nothing for none.
  static engine::GameObject* ActivateSmall(ESmallExplosion kind, const engine::Vector3& position, float minSize, float maxSize,
                                           engine::Transform* parent = nullptr);
  static engine::GameObject* ActivateBig(EBigExplosion kind, const engine::Vector3& position, float minSize, float maxSize,
                                         engine::Transform* parent = nullptr);

  /// Explosions set off since the scene started, all kinds.
  int activations() const { return activations_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  enum Kind { kSmall, kSpikes, kSmallSparkles, kBig, kBoss, kBigSparkles, kKinds };
  static engine::GameObject* Activate(Kind kind, const engine::Vector3& position, float minSize, float maxSize,
                                      engine::Transform* parent);
  static engine::GameObject* ActivateFixed(Kind kind, const engine::Vector3& position, float size, engine::Transform* parent);
  ZPoolerObjects* Pool(Kind kind);

  std::unique_ptr<ZPoolerObjects> pools_[kKinds];
  int activations_ = 0;
  static engine::Ref<ZBoozinga> instance_;
};

}  // namespace spacetd

// The voyage's last enemy: one large ship built of modules. Each module has its own health,
// flashes when hit, carries turrets and, once destroyed, keeps burning with small explosions;
// the boss's hull is the sum of its live modules and the boss dies when its last module goes.
// Only the master applies hits: a module it destroys is announced to every peer by index
// ("MdlExp"), and each peer runs that module's explosion. Its death is never a kill: it pays
// nothing and the ship stream only removes it on the others.
#pragma once
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "core/ZBoozinga.h"
#include "enemies/FlockShip.h"

namespace engine {
class Collider;
class Material;
class MeshRenderer;
}  // namespace engine

namespace spacetd {

class AuroraBossShip;
class BossModuleFilter;
class ScriptableSpeech;

class BossModule : public engine::Component {
  ENGINE_COMPONENT(BossModule)
 public:
  static constexpr const char* kHeatPower = "_HeatPower";
  static constexpr const char* kEmissiveIntensity = "_EmissiveIntensity";

  float Health = 0;
  /// Unlocks its reward turret when this module is the last to go.
  std::shared_ptr<BossModuleFilter> turretFilter;
  float health = 2000;
  float flashDelay = 0.2f;
  float flashFade = 0.3f;
  std::vector<engine::Ref<engine::MeshRenderer>> listMesh;
  std::vector<engine::Ref<engine::Collider>> listColliders;
  std::vector<engine::Ref<engine::Transform>> listTurrets;
  ESmallExplosion explosionType = ESmallExplosion::small;
  /// Its local scale is the box the burning explosions appear in.
  engine::Ref<engine::Transform> explosionCube;
  float minExplosionSize = 4, maxExplosionSize = 6;
  float turretExplosionSize = 3;
  float minExplosionDelay = 1, maxExplosionDelay = 2;

  // [SECTION] Run-time
  std::vector<std::shared_ptr<engine::Material>> _listMaterials;
  float _value = 0, _newValue = 0;
  float _timeDelay = 0, _timeFade = 0;
  engine::Ref<AuroraBossShip> boss;
  engine::Vector3 explosionScale{1, 1, 1};
  engine::Ref<engine::Transform> mainMesh;
  Timer explosionTimer;
  /// Its explosion ran on this peer (once per life of the boss).
  bool exploded = false;
  /// Explosions made while it burns, for the report and tests.
  int burns = 0;

  void Init(AuroraBossShip& owner);
  /// True while the module survives the hit.
  bool AddDamage(float damage);
  /// Starts the hit flash.
  void Hitted();
  void Explode(bool isLast);
  /// One beat of the hit routine (every 0.1 s).
  void Animate();
  /// The highlight level at game time `now`: 1 during the flash, fading to 0.
  float HighlightAt(float now) const;
  void SetHealth(float value) { Health = value; }
  float GetHealth() const { return Health; }
  /// A random point of the explosion box, in world space.
  engine::Vector3 GetRandomPosition() const;
  void CreateExplosion(const engine::Vector3& position, float size, engine::Transform* parent);

  void Awake() override;

 private:
  void WriteMaterials(const char* property, float value);
};

class AuroraBossShip : public FlockShip {
  ENGINE_COMPONENT(AuroraBossShip)
 public:
  /// The most modules a boss may have; an announced index past it is never stored.
  static constexpr int kMaxModules = 64;
  /// The boss that is enabled now (none between fights).
  static AuroraBossShip* Boss() { return boss_.Get(); }

  const ScriptableSpeech* speech = nullptr;
  /// Designer order: the position is the module's index on the network.
  std::vector<engine::Ref<BossModule>> listModules;
  std::vector<engine::Ref<BossModule>> fastModules;
  std::vector<engine::Ref<engine::Collider>> fastColliders;
  int index = -1;
  bool is25 = false;

  /// Routes the hit to the module that owns the collider; always false (the boss never dies
  /// of a hit: it goes with its last module).
  bool AddDamage(EOwner owner, EDamageType type, float amount, engine::Collider* hit) override;
  /// Every peer: that module is destroyed.
  void ModuleExplode(int moduleIndex);
  /// Master: tells every peer that the module is destroyed.
  void SyncModuleExplosion(BossModule& module);
  /// Health := the sum of the modules' health.
  void RecalcHealth();
  /// Master: the boss goes (deactivated and/or destroyed by its death flags), with no kill.
  void Die();
  const std::vector<engine::Ref<BossModule>>& BossModules() const { return listModules; }
  int LiveModules() const;
  /// This peer runs the boss (the master's ship); the others hold a replica.
  bool RunsHere() const;
  /// A received module announcement: run on the boss, or kept until a boss is enabled (a
  /// joiner hears the buffered announcements before the boss reaches it). False for an index
  /// no boss can have.
  static bool ReceiveModuleExplosion(int moduleIndex);
  /// Announcements heard while no boss was there.
  static const std::vector<int>& PendingExplosions() { return pending_; }
  static void ClearPending() { pending_.clear(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void BuildColliderMap();
  engine::Routine HitRoutine();
  static inline engine::Ref<AuroraBossShip> boss_;
  static inline std::vector<int> pending_;
};

}  // namespace spacetd

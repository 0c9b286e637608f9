// BulletManager: the bullet job demo, a stress scene of many bullets flying in a box. Two ways of
// moving them are compared: one component per bullet (SimpleBullet), or all bullets at once with
// parallel jobs on worker threads and one batch of ray casts per physics step, optionally drawn as
// instanced meshes. The bullets deal no damage.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ZPoolerObjects.h"
#include "enemies/SimpleBullet.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace spacetd {

class BulletManager : public engine::Component {
  ENGINE_COMPONENT(BulletManager)
 public:
  BulletManager() = default;
  BulletManager(const BulletManager& other);

  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> material;
  bool useGraphics = false;
  int maxCount = 1000;
  float minSpeed = 20, maxSpeed = 40;
  /// Its position and local scale give the box.
  engine::Ref<engine::Transform> spawnBox;
  engine::Ref<engine::GameObject> simpleBullet, jobBullet;
  uint32_t layerMask = 256;

  engine::Vector3 minPos{0, 0, 0}, maxPos{0, 0, 0};
  std::vector<engine::Ref<SimpleBullet>> listSimple;
  std::vector<engine::Ref<JobBullet>> listBullets;
  bool useJobs = false;
  bool grInited = false;
  std::vector<engine::Vector3> velocities;
  std::vector<float> speeds;
  std::vector<engine::Vector3> targets;
  std::vector<engine::Matrix4> renderMatrices;
  std::vector<engine::Matrix4> renderMatrixArray;

  static BulletManager* GetInstance();
  void Init();
  void DemoSimple();
  void DemoJobs();
  /// A random point of the box and a random rotation.
  void RandPos(engine::Transform& t) const;
  engine::Vector3 RandomPoint() const;
  void RegisterBullet(JobBullet*) {}
  void DeregisterBullet(JobBullet*) {}

  /// The job step on its own (what each physics step runs while the jobs variant is on).
  void JobStep(float deltaTime);
  /// Bullets of the running variant.
  int ActiveBullets() const;
  /// Ray hits (respawns) since the variant started.
  int64_t respawns() const;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void DropPool();

  bool initiated_ = false;
  std::unique_ptr<ZPoolerObjects> poolBullets_;
  int64_t respawns_ = 0;
  uint64_t stepCount_ = 0;
  // The job step's arrays, kept from step to step: sizing them anew would clear and allocate
  // them on the main thread every step, which the jobs then wait for.
  std::vector<engine::RaycastHit> hits_;
  std::vector<engine::RaycastCommand> commands_;
  std::vector<engine::Transform*> transforms_;
  static inline engine::Ref<BulletManager> instance_;
};

}  // namespace spacetd

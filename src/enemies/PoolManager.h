// PoolManager: the tile pools of the endless space scroller. Copies are reused round robin, and a
// copy that fell more than 25 units behind the main camera is switched off.
#pragma once
#include <deque>
#include <map>

#include "platform/engine/GameObject.h"

namespace engine {
class Camera;
}

namespace spacetd {

class PoolManager : public engine::Component {
  ENGINE_COMPONENT(PoolManager)
 public:
  PoolManager() = default;
  PoolManager(const PoolManager& other) : engine::Component(other) {}

  static PoolManager* Instance() { return instance_.Get(); }

  /// Fills a pool of `numberOfObj` inactive copies of `gameObj`, once per template.
  void CreatePool(engine::GameObject* gameObj, int numberOfObj);
  /// The oldest copy of the template `gameObjKey`, activated and placed; none for an unknown key.
  engine::GameObject* Reuse(int gameObjKey, const engine::Vector3& position, const engine::Quaternion& orientation);
  /// The copies of one template, oldest first.
  const std::deque<engine::Ref<engine::GameObject>>* PoolOf(int key) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::map<int, std::deque<engine::Ref<engine::GameObject>>> pool_;
  engine::Ref<engine::Camera> cam_;
  static inline engine::Ref<PoolManager> instance_;
};

}  // namespace spacetd

// PoolManager.
#include "enemies/PoolManager.h"

#include "platform/render/Camera.h"

namespace spacetd {

// Keeps a queue of tile copies per template, keyed by the template's instance id. CreatePool fills
// a queue with switched-off copies, Reuse hands out the front copy and moves it to the back, and
// Update switches off copies the main camera has left behind. Callers reach the pools through the
// shared instance set here.
void PoolManager::Awake() { instance_ = this; }

void PoolManager::OnDestroy() {
  // If another manager has registered since, its registration is left alone.
  if (instance_.Get() == this) instance_ = nullptr;
}

void PoolManager::Start() {
  if (engine::GameObject* main = engine::GameObject::FindWithTag("MainCamera")) cam_ = main->GetComponent<engine::Camera>();
}

void PoolManager::CreatePool(engine::GameObject* gameObj, int numberOfObj) {
  if (!gameObj) return;
  const int key = gameObj->GetInstanceID();
  // A template listed twice keeps its first pool.
  if (pool_.count(key)) return;
  auto& queue = pool_[key];
  for (int i = 0; i < numberOfObj; ++i) {
    engine::GameObject* copy = engine::Instantiate(gameObj);
    copy->SetActive(false);
    queue.push_back(copy);
  }
}

engine::GameObject* PoolManager::Reuse(int gameObjKey, const engine::Vector3& position,
                                       const engine::Quaternion& orientation) {
  auto found = pool_.find(gameObjKey);
  if (found == pool_.end() || found->second.empty()) return nullptr;
  auto& queue = found->second;
  engine::Ref<engine::GameObject> front = queue.front();
  queue.pop_front();
  // The copy rejoins the queue even while active, so with two copies a third call moves the first
  // tile again.
  queue.push_back(front);
  engine::GameObject* copy = front.Get();
  if (!copy) return nullptr;
  copy->SetActive(true);
  copy->transform().SetPositionAndRotation(position, orientation);
  return copy;
}

const std::deque<engine::Ref<engine::GameObject>>* PoolManager::PoolOf(int key) const {
  auto found = pool_.find(key);
  return found == pool_.end() ? nullptr : &found->second;
}

void PoolManager::Update() {
  engine::Camera* camera = cam_.Get();
  if (!camera) return;
  const float cameraZ = camera->transform()->position().z;
  // A copy at z 70 goes off once the camera is beyond 95.
  for (auto& [key, queue] : pool_)
    for (auto& entry : queue)
      if (engine::GameObject* copy = entry.Get(); copy && copy->activeSelf() && copy->transform().position().z + 25 < cameraZ)
        copy->SetActive(false);
}

}  // namespace spacetd

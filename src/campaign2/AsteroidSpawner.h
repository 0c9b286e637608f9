// The ambient asteroid field: a fixed set of decorative asteroids scattered around the modular
// ship when the field is switched on, fading out ("_Alpha") when they fall too far behind and
// coming back ahead of the ship, fading in.
#pragma once
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace spacetd {

class SmartAsteroid : public engine::Component {
  ENGINE_COMPONENT(SmartAsteroid)
 public:
  bool animateFading = true;
  float fadeTime = 3;
  std::shared_ptr<engine::Material> normalMaterial;
  std::shared_ptr<engine::Material> myMaterial;
  std::vector<engine::Ref<engine::MeshRenderer>> r;
  bool isFading = false;
  bool fadeRunning = false;

  bool IsFading() const { return isFading; }
  void SetFading(bool value);
  void SkipFade();
  float Alpha() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Fade(bool show);
  void UseMaterial(const std::shared_ptr<engine::Material>& material);
  engine::RoutineHandle cor_;
};

class AsteroidSpawner : public engine::Component {
  ENGINE_COMPONENT(AsteroidSpawner)
 public:
  static constexpr const char* kPath = "Campaign2/Asteroids";
  static AsteroidSpawner* Instance() { return instance_.Get(); }

  bool animateFading = true;
  std::vector<engine::GameObject*> prefabList;
  uint32_t checkLayer = 1u << 8;
  int asteroidsCount = 20;
  float minSize = 3, maxSize = 6;
  float spawnDistance = 170, fadeDistance = 190;
  std::vector<engine::Ref<SmartAsteroid>> listAsteroids;
  engine::Ref<engine::Transform> playerTransform;
  float maxSqr = 0;

  /// Builds the asteroid templates from the asset; false when it is missing.
  bool LoadTemplates();
  void Init();
  void InitAsteroids();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Process();
  void Place(SmartAsteroid& asteroid, const engine::Vector3& at);
  engine::GameObject* holder_ = nullptr;
  static inline engine::Ref<AsteroidSpawner> instance_;
};

}  // namespace spacetd

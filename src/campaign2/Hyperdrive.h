// Hyperdrive: the warp jump as the player sees it: a tunnel and streaks around the camera, a
// widening view, a brightening sky, a shaking camera and, at the jump itself, a white flash. One
// progress value drives it from 0 (normal space) to 1 (full warp); at the flash point it raises
// the flash event with the new drive state, so scenery can be swapped while the screen is white.
#pragma once
#include <memory>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class Material;
class Image;
class Light;
}

namespace spacetd {

/// The white full-screen panel of the jump.
class HyperFlash : public engine::Component {
  ENGINE_COMPONENT(HyperFlash)
 public:
  engine::Ref<engine::Image> flashImage;

  void StartFlash(float flashTime);
  float Alpha() const;

 private:
  engine::Routine Fade(float flashTime);
  engine::RoutineHandle fade_;
};

class Hyperdrive : public engine::Component {
  ENGINE_COMPONENT(Hyperdrive)
 public:
  /// Raised at the white flash: true on entering the warp, false on leaving it.
  static engine::Event<bool> OnHyperFlash;
  static float GlobalExposure;

  // [SECTION] Designer settings
  engine::Ref<engine::MeshRenderer> hyperMesh;
  engine::Ref<engine::ParticleSystem> hyperParticles;
  float hyperAnimationTime = 2;
  float flashProgress = 0.5f;
  float flashTime = 0.3f;
  float hyperDistortion = 100;
  float hyperBrightness1 = 0, hyperBrightness2 = 0;
  float maxExposure = 4;
  bool useGlobalExposure = false;
  float warpExposure = 0.1f;
  float camShakeDist = 0.3f;
  float minFieldOfView = 60, maxFieldOfView = 90;
  bool disableInWarp = false;
  float minEmission = 100, maxEmission = 750;
  float minLength = 1, maxLength = 20;
  bool changeLightColor = false;
  engine::Color commonLight{1, 1, 1, 1}, warpLight{0.6f, 0.8f, 1, 1};
  engine::Ref<engine::Light> lightObject;
  engine::Ref<HyperFlash> _flash;

  // [SECTION] Reads
  bool DriveOn() const { return isEnabled_; }
  /// The boss's arrival runs the same progress without ever putting the view in the warp.
  bool InHyper() const { return !bossWarp_ && progress_ >= flashProgress; }
  bool InBossWarp() const { return bossWarp_; }
  float Progress() const { return progress_; }
  bool IsAnimating() const { return IsRunning(animation_); }

  void Init();
  void SetHyperdrive(bool isEnabled, bool skipAnimation);
  void InvokeFlash();
  /// The boss's arrival: the build-up (`charging`), then the flash and fall-off. The drive state
  /// stays as it is and no flash event is raised.
  void BossWarp(bool charging);

  void Awake() override { Init(); }
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  engine::Routine Enter(bool skipAnimation);
  engine::Routine Exit(bool skipAnimation);
  engine::Routine BossCharge();
  engine::Routine BossFlash();
  float NormalExposure() const { return useGlobalExposure ? GlobalExposure : 1.0f; }
  void ApplyParticles(float p);
  void ApplyMaterial(float p);
  void ApplyView(float p, float exposure);
  void ShowParticles(bool show);
  void ShowMesh(bool show);
  bool ParticlesShown() const;
  void Tint(const engine::Color& color);

  bool initiated_ = false;
  bool isEnabled_ = false;
  bool bossWarp_ = false;
  float progress_ = 0;
  float shaderTime_ = 0;
  float nextShake_ = 0;
  engine::RoutineHandle animation_;
  engine::Ref<engine::Transform> shakeCam_;
  std::shared_ptr<engine::Material> hyperMaterial_;
};

}  // namespace spacetd

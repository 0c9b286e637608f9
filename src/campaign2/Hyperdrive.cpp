// Hyperdrive: the entry and exit animations, the flash and the camera's shake.
#include "campaign2/Hyperdrive.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"

namespace spacetd {

// One progress value from 0 to 1 drives the whole warp effect: coroutines move it by frame time,
// and the particles, material, field of view and skybox exposure are computed from it.
// SetHyperdrive runs Enter or Exit and BossWarp runs BossCharge or BossFlash; they share one
// routine handle, so a new animation stops the old one and carries on from the progress reached.
// Init comes first, as it hides the effect and finds the camera's parent and the material. While
// progress is above zero, FixedUpdate shakes the camera.
engine::Event<bool> Hyperdrive::OnHyperFlash;
float Hyperdrive::GlobalExposure = 1;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
const char* const kExposure = "_Exposure";
}  // namespace

// [SECTION] Flash

void HyperFlash::StartFlash(float flashTime) {
  // Fade ends by deactivating this object, so every flash has to switch it on again.
  gameObject()->SetActive(true);
  if (engine::Image* image = flashImage.Get()) image->color = engine::Color(1, 1, 1, 1);
  // An older fade left running would deactivate the object in the middle of the new flash.
  StopRoutine(fade_);
  fade_ = StartRoutine(Fade(flashTime));
}

float HyperFlash::Alpha() const {
  engine::Image* image = flashImage.Get();
  return image && gameObject()->activeSelf() ? image->color.a : 0.0f;
}

engine::Routine HyperFlash::Fade(float flashTime) {
  float elapsed = 0;
  // A flash time of zero skips the loop and so the division; with 0.5 seconds, alpha is 0.8 after
  // 0.1.
  while (elapsed < flashTime) {
    if (engine::Image* image = flashImage.Get()) image->color = engine::Color(1, 1, 1, 1 - elapsed / flashTime);
    co_await engine::Wait::NextFrame();
    elapsed += engine::Time::deltaTime();
  }
  gameObject()->SetActive(false);
}

// [SECTION] Drive

void Hyperdrive::Init() {
  if (initiated_) return;
  initiated_ = true;
  ShowParticles(false);
  ShowMesh(false);
  // The shake moves the camera's parent, leaving the camera's own local position alone; a camera
  // without a parent is not shaken.
  if (engine::Camera* camera = engine::Camera::main())
    if (engine::Transform* parent = camera->transform()->parent()) shakeCam_ = parent;
  if (engine::MeshRenderer* mesh = hyperMesh.Get()) hyperMaterial_ = mesh->material();
}

void Hyperdrive::SetHyperdrive(bool isEnabled, bool skipAnimation) {
  // Repeating the current state is ignored, so it neither restarts a running animation nor
  // interrupts a boss warp.
  if (isEnabled == isEnabled_) return;
  isEnabled_ = isEnabled;
  StopRoutine(animation_);
  bossWarp_ = false;
  animation_ = StartRoutine(isEnabled ? Enter(skipAnimation) : Exit(skipAnimation));
}

void Hyperdrive::InvokeFlash() {
  // Listeners run before the exposure is read, so a change they make to the normal exposure shows
  // in this same call.
  OnHyperFlash.Invoke(isEnabled_);
  ApplyView(0, isEnabled_ ? warpExposure : NormalExposure());
}

engine::Routine Hyperdrive::Enter(bool skipAnimation) {
  // An entry that takes over from an exit still above the flash point must not flash a second
  // time.
  bool flashed = progress_ >= flashProgress;
  float exposure = flashed ? warpExposure : NormalExposure();
  if (!ParticlesShown()) {
    ApplyParticles(0);
    if (!(disableInWarp && (flashed || skipAnimation))) ShowParticles(true);
  }
  ShowMesh(true);
  if (skipAnimation && changeLightColor) Tint(warpLight);
  if (!skipAnimation) {
    while (progress_ < 1) {
      progress_ = std::min(1.0f, progress_ + engine::Time::deltaTime() / hyperAnimationTime);
      ApplyParticles(progress_);
      ApplyMaterial(progress_);
      // The view completes its whole rise before the flash: if flashProgress were 0.8, progress
      // 0.4 would pass 0.5 here.
      if (progress_ < flashProgress) ApplyView(progress_ / flashProgress, exposure);
      if (!flashed && progress_ >= flashProgress) {
        flashed = true;
        if (HyperFlash* flash = _flash.Get()) flash->StartFlash(flashTime);
        if (disableInWarp) ShowParticles(false);
        if (changeLightColor) Tint(warpLight);
        InvokeFlash();
      }
      co_await engine::Wait::NextFrame();
    }
  }
  // The final state is set outside the loop, so a skipped animation ends exactly where a played
  // one does.
  progress_ = 1;
  ApplyParticles(1);
  ApplyMaterial(1);
  ApplyView(0, warpExposure);
}

engine::Routine Hyperdrive::Exit(bool skipAnimation) {
  bool flashed = progress_ <= flashProgress;
  float exposure = NormalExposure();
  if (disableInWarp && (flashed || skipAnimation) && !ParticlesShown()) ShowParticles(true);
  if (skipAnimation && changeLightColor) Tint(commonLight);
  ApplyView(0, warpExposure);
  if (!skipAnimation) {
    while (progress_ > 0) {
      progress_ = std::max(0.0f, progress_ - engine::Time::deltaTime() / hyperAnimationTime);
      ApplyParticles(progress_);
      ApplyMaterial(progress_);
      if (progress_ <= flashProgress) {
        if (!flashed) {
          flashed = true;
          if (HyperFlash* flash = _flash.Get()) flash->StartFlash(flashTime);
          if (disableInWarp) ShowParticles(true);
          if (changeLightColor) Tint(commonLight);
          InvokeFlash();
          // Read again because the flash listeners may have changed it, and the rest of the exit
          // fades toward this value.
          exposure = NormalExposure();
        }
        // On the flash frame this overrides the resting view InvokeFlash has just set, so the view
        // starts wide and narrows as progress falls to zero.
        ApplyView(progress_ / flashProgress, exposure);
      }
      co_await engine::Wait::NextFrame();
    }
  }
  progress_ = 0;
  ApplyParticles(0);
  ApplyView(0, NormalExposure());
  ApplyMaterial(0);
  // FixedUpdate stops at zero progress and would leave the camera at its last shake offset.
  if (engine::Transform* shaken = shakeCam_.Get()) shaken->SetLocalPosition({0, 0, 0});
  ShowParticles(false);
  ShowMesh(false);
}

// The boss warp leaves isEnabled_ alone and never raises OnHyperFlash, so listeners do not take it
// for a real jump.
void Hyperdrive::BossWarp(bool charging) {
  StopRoutine(animation_);
  bossWarp_ = true;
  animation_ = StartRoutine(charging ? BossCharge() : BossFlash());
}

engine::Routine Hyperdrive::BossCharge() {
  if (!ParticlesShown()) {
    ApplyParticles(0);
    ShowParticles(true);
  }
  ShowMesh(true);
  while (progress_ < 1) {
    progress_ = std::min(1.0f, progress_ + engine::Time::deltaTime() / hyperAnimationTime);
    ApplyParticles(progress_);
    ApplyMaterial(progress_);
    ApplyView(progress_, 1);
    co_await engine::Wait::NextFrame();
  }
  // Nothing is hidden here: the effect and the shake hold at full strength until another animation
  // takes over.
  progress_ = 1;
}

engine::Routine Hyperdrive::BossFlash() {
  if (HyperFlash* flash = _flash.Get()) flash->StartFlash(flashTime);
  while (progress_ > 0) {
    progress_ = std::max(0.0f, progress_ - engine::Time::deltaTime() / hyperAnimationTime);
    ApplyParticles(progress_);
    ApplyMaterial(progress_);
    ApplyView(progress_, 1);
    co_await engine::Wait::NextFrame();
  }
  progress_ = 0;
  if (engine::Transform* shaken = shakeCam_.Get()) shaken->SetLocalPosition({0, 0, 0});
  ShowParticles(false);
  ShowMesh(false);
  bossWarp_ = false;
}

void Hyperdrive::FixedUpdate() {
  if (!(progress_ > 0)) return;
  // Scaling the time step by progress makes the pattern speed up and slow down smoothly instead of
  // jumping.
  shaderTime_ += engine::Time::deltaTime() * progress_;
  if (hyperMaterial_) hyperMaterial_->SetFloat("_ShaderTime", shaderTime_ / 20);
  if (engine::Time::time() < nextShake_) return;
  float radius = Clamp01(progress_) * camShakeDist;
  // A new offset is picked at most about ten times a second, within a radius that grows with
  // progress.
  nextShake_ = engine::Time::time() + 0.1f;
  if (engine::Transform* shaken = shakeCam_.Get()) shaken->SetLocalPosition(engine::Random::InsideUnitSphere() * radius);
}

void Hyperdrive::OnDestroy() {
  // The skybox material is shared through the render settings and can outlive this object, so its
  // exposure is put back to 1.
  if (engine::RenderSettings::skybox) engine::RenderSettings::skybox->SetFloat(kExposure, 1);
}

// [SECTION] Shaping

void Hyperdrive::ApplyParticles(float p) {
  engine::ParticleSystem* particles = hyperParticles.Get();
  if (!particles) return;
  particles->emission.rateOverTime = minEmission + Clamp01(p) * (maxEmission - minEmission);
  particles->renderer.lengthScale = minLength + Clamp01(p) * (maxLength - minLength);
}

void Hyperdrive::ApplyMaterial(float p) {
  if (!hyperMaterial_) return;
  if (!disableInWarp) hyperMaterial_->SetFloat("_BackgroundDistortionStrength", Clamp01(p) * hyperDistortion);
  // Squaring holds the stars back early on: half progress gives a quarter of the brightness.
  float q = std::min(p * p, 1.0f);
  hyperMaterial_->SetFloat("_StarTexLayer1Brightness", q * hyperBrightness1);
  hyperMaterial_->SetFloat("_StarTexLayer2Brightness", q * hyperBrightness2);
}

// The field of view follows the square of p while exposure follows p itself, so p of 0.5 covers a
// quarter of the first range and half of the second. The exposure argument is the value at p of 0.
void Hyperdrive::ApplyView(float p, float exposure) {
  if (engine::Camera* camera = engine::Camera::main())
    camera->fieldOfView = minFieldOfView + std::min(p * p, 1.0f) * (maxFieldOfView - minFieldOfView);
  if (engine::RenderSettings::skybox)
    engine::RenderSettings::skybox->SetFloat(kExposure, Clamp01(p) * (maxExposure - exposure) + exposure);
}

void Hyperdrive::ShowParticles(bool show) {
  engine::ParticleSystem* particles = hyperParticles.Get();
  if (!particles) return;
  particles->gameObject()->SetActive(show);
  // Playing comes after activation, so the system is already active when it starts.
  if (show) particles->Play();
}

bool Hyperdrive::ParticlesShown() const {
  engine::ParticleSystem* particles = hyperParticles.Get();
  return particles && particles->gameObject()->activeSelf();
}

void Hyperdrive::ShowMesh(bool show) {
  if (engine::MeshRenderer* mesh = hyperMesh.Get()) mesh->gameObject()->SetActive(show);
}

void Hyperdrive::Tint(const engine::Color& color) {
  if (engine::Light* light = lightObject.Get()) light->color = color;
}

}  // namespace spacetd

// RenderSystem: the frame hooks.
#include "platform/render/RenderSystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"

namespace engine {

namespace {

// Drives each frame through two hooks around one current backend. StepAndDraw advances animations,
// particles and trails, then hands the backend one view per camera; FinishFrame ends the frame and
// empties the draw queue. The backend lives in a function-local static that starts as a null
// backend, so calls work before SetBackend has been used.
std::shared_ptr<IRenderBackend>& Backend() {
  static std::shared_ptr<IRenderBackend> backend = std::make_shared<NullRenderBackend>();
  return backend;
}

// Steps every listed component of type T. A step may enable or disable others, so a copy of the
// list is walked and any that left the list meanwhile are skipped.
template <class T, class Step>
void StepAll(Step step) {
  // Contains looks the pointer up without dereferencing it, so an item destroyed by an earlier
  // step is skipped harmlessly. One enabled during the walk is not in the copy and waits for the
  // next walk.
  const std::vector<T*> items = RenderRegistry::All<T>();
  for (T* item : items)
    if (RenderRegistry::Contains(item)) step(*item);
}

RenderView ViewOf(const Camera& camera, const Camera* mainCamera) {
  RenderView view;
  view.camera = &camera;
  view.worldToCamera = camera.worldToCameraMatrix();
  view.projection = camera.projectionMatrix();
  view.position = camera.transform()->position();
  view.pixelRect = camera.pixelRect();
  view.clearFlags = camera.clearFlags;
  view.backgroundColor = camera.backgroundColor;
  view.cullingMask = camera.cullingMask;
  // Compared by address; when there is no main camera, no view is marked main.
  view.isMain = &camera == mainCamera;
  return view;
}

}  // namespace

void RenderSystem::SetBackend(std::shared_ptr<IRenderBackend> backend) {
  // Null becomes a null backend, because backend() dereferences the pointer without a check.
  Backend() = backend ? std::move(backend) : std::make_shared<NullRenderBackend>();
  Install();
}

IRenderBackend& RenderSystem::backend() { return *Backend(); }

void RenderSystem::Install() {
  // The flag stays set for the life of the process, so repeated calls cannot add a second pair of
  // hooks, which would step and draw each frame twice.
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::AddHook(EPhase::Render, 0, [] { StepAndDraw(); });
  World::AddHook(EPhase::Render, 1000, [] { FinishFrame(); });
}

void RenderSystem::Reset() {
  SetBackend(nullptr);
  RenderSettings::Reset();
  PostEffects::Reset();
  Graphics::ClearQueue();
  Graphics::supportsInstancing = true;
  ParticleSystem::ResetAutoSeeds();
}

void RenderSystem::StepAndDraw() {
  const float dt = Time::deltaTime();
  const float realDt = Time::unscaledDeltaTime();
  const float now = Time::time();
  // Animations go first because they write poses; trails, recorded last, then pick up positions
  // those poses have moved.
  StepAll<Animation>([dt](Animation& a) { a.Advance(dt); });
  StepAll<ParticleSystem>([dt, realDt](ParticleSystem& p) { p.Advance(dt, realDt); });
  StepAll<TrailRenderer>([now](TrailRenderer& t) { t.Record(now); });

  IRenderBackend& out = backend();
  out.BeginFrame({Screen::width, Screen::height, now, dt, Time::frameCount()});
  out.SetBloom(PostEffects::bloom);
  const Camera* mainCamera = Camera::main();
  for (const Camera* camera : Camera::allCameras()) out.Render(ViewOf(*camera, mainCamera));
}

void RenderSystem::FinishFrame() {
  backend().EndFrame();
  // Cleared only after EndFrame, so queued draws are still there for whatever the backend does
  // while ending the frame.
  Graphics::ClearQueue();
}

}  // namespace engine

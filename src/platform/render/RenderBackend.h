// IRenderBackend: what a window backend implements to draw the render state each frame.
//
// Each frame, in the world's render phase (after LateUpdate), RenderSystem calls:
//   BeginFrame(frame), SetBloom(PostEffects::bloom), Render(view) once per enabled camera in
//   draw order ... then, in a later render-phase hook (order 1000, so overlays such as the
//   user interface can draw in between), EndFrame().
// Render(view) draws what the registry lists (RenderRegistry::All<MeshRenderer>(), <LineRenderer>,
// <TrailRenderer>, <VolumetricLine>, <ParticleSystem>, lit by <Light>) on layers in the view's
// culling mask, plus Graphics::queued(), with RenderSettings' sky, ambient light and fog.
// Everything is read on the main thread; nothing is kept across frames except GPU copies
// keyed by Mesh::version().
#pragma once
#include <cstdint>
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/render/PostEffects.h"

namespace engine {

class Camera;
enum class ECameraClearFlags;

struct FrameInfo {
  int width = 0;   ///< screen pixels
  int height = 0;
  float time = 0.0f;       ///< game time
  float deltaTime = 0.0f;  ///< game time since the last frame
  int64_t frameCount = 0;
};

/// One camera's view, with its matrices already worked out (see Camera.h for the conventions).
struct RenderView {
  const Camera* camera = nullptr;
  Matrix4 worldToCamera{1.0f};
  Matrix4 projection{1.0f};
  Vector3 position{0.0f};
  Rect pixelRect;
  ECameraClearFlags clearFlags{};
  Color backgroundColor;
  int cullingMask = -1;
  bool isMain = false;  ///< the main camera: post effects apply after it
};

class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  virtual const char* Name() const = 0;
  virtual void BeginFrame(const FrameInfo& frame) = 0;
  virtual void SetBloom(const BloomSettings& bloom) = 0;
  virtual void Render(const RenderView& view) = 0;
  virtual void EndFrame() = 0;
  /// Saves the last finished frame as a PNG; false when it cannot.
  virtual bool Screenshot(const std::string& path) = 0;
  /// Whether a frame has been finished since start-up (what Screenshot would save).
  virtual bool HasFinishedFrame() const { return true; }
};

}  // namespace engine

// RenderSystem: joins the frame loop, steps effects and hands each frame to the render backend.
//
// In the world's render phase (after LateUpdate), order 0: clip animations advance by the
// frame's game time and write their poses; particle systems step (game time times their
// simulation speed); trails age their points and lay new ones; then the backend draws every
// camera. Order 1000: the backend ends the frame and the Graphics queue is emptied. Effects
// therefore move with game time: time scale 0 freezes them, as it freezes the game.
#pragma once
#include <memory>

#include "platform/render/RenderBackend.h"

namespace engine {

class RenderSystem {
 public:
  /// The backend that draws; null goes back to the null backend.
  static void SetBackend(std::shared_ptr<IRenderBackend> backend);
  static IRenderBackend& backend();

  /// Adds the frame hooks once; render components call it when enabled.
  static void Install();
  /// Back to the null backend and default settings, empties the draw queue and restarts the
  /// particle seed sequence (a new run, in tests; call after World::Reset).
  static void Reset();

  /// The order-0 step: animations, particles, trails, then BeginFrame and every camera's view.
  static void StepAndDraw();
  /// The order-1000 step: EndFrame and an empty draw queue.
  static void FinishFrame();
};

}  // namespace engine

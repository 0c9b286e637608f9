// RenderSettings: the scene-wide sky, ambient light and fog.
#pragma once
#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace engine {

enum class EFogMode { Linear, Exponential, ExponentialSquared };

/// Read by the backend every frame. Scenes set these when they are built.
class RenderSettings {
 public:
  /// Drawn behind everything by cameras that clear to the skybox; null draws the clear colour.
  static std::shared_ptr<Material> skybox;
  static Color ambientLight;
  static float ambientIntensity;
  static bool fog;
  static Color fogColor;
  static EFogMode fogMode;
  /// Exponential modes.
  static float fogDensity;
  /// Linear mode: no fog before start, full fog from end (distances from the camera).
  static float fogStartDistance;
  static float fogEndDistance;

  /// Back to the defaults (a new run, in tests).
  static void Reset();
};

}  // namespace engine

// CanvasScaler: picks a canvas's scale factor, fixed or from a reference resolution.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace engine {

enum class EScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class EScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
  ENGINE_COMPONENT(CanvasScaler)
 public:
  EScaleMode uiScaleMode = EScaleMode::ConstantPixelSize;
  /// ConstantPixelSize: canvas units to pixels.
  float scaleFactor = 1.0f;
  /// ScaleWithScreenSize: the screen the layout was designed for.
  Vector2 referenceResolution{800.0f, 600.0f};
  EScreenMatchMode screenMatchMode = EScreenMatchMode::MatchWidthOrHeight;
  /// 0 follows the width, 1 the height; between them the blend is geometric, so halfway
  /// between a screen twice as wide and one twice as tall gives 1.
  float matchWidthOrHeight = 0.0f;

  float ComputeScaleFactor(Vector2 screenSize) const;
};

}  // namespace engine

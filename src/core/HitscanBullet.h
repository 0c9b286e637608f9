// HitscanBullet: an instant shot that strikes along its whole line at once and then fades.
#pragma once
#include "core/ZBullet.h"
#include "platform/math/Color.h"

namespace engine {
class LineRenderer;
}

namespace spacetd {

class HitscanBullet : public ZBullet {
  ENGINE_COMPONENT(HitscanBullet)
 public:
  engine::Ref<engine::LineRenderer> lineRenderer;
  float raycastDistance = 1000;
  /// Units of line per repeat of its texture.
  float tilePerUnit = 10;
  /// The length of the line drawn by the last shot.
  float f = 0;

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  void DrawLine(float length);
  void SetAlpha(float alpha);
  int colorId_ = 0;
  engine::Color color_ = engine::Color::white;
  engine::Vector2 tileVector_{1, 1};
};

}  // namespace spacetd

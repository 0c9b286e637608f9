// CursorUI and PredictCursorUI: the two widgets a marked object puts on the screen. CursorUI is
// the frame (or, off screen, the arrow) with its health ring; PredictCursorUI is the lead marker
// where a shot of the selected weapon would meet the object.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class CursorManager;
class CursorProfile;
class ObjectCursor;

class CursorUI : public engine::Component {
  ENGINE_COMPONENT(CursorUI)
 public:
  engine::Ref<engine::Image> cursorImage;     ///< the frame or the arrow
  engine::Ref<engine::Image> healthBarImage;  ///< the ring's background
  engine::Ref<engine::Image> healthImage;     ///< the ring's fill
  float health = 1;
  engine::Ref<engine::GameObject> ParentHealth;
  engine::Color SecondColor = engine::Color::white;

  void UpdateHealth(float fraction);
  float Health() const { return health; }
  void SetHealth(float fraction) { UpdateHealth(fraction); }
  void InitCursor(const CursorProfile& profile);
};

class PredictCursorUI : public engine::Component {
  ENGINE_COMPONENT(PredictCursorUI)
 public:
  engine::Ref<engine::Transform> owner;
  engine::Ref<ObjectCursor> objectCursor;
  engine::Color color = engine::Color::white;  ///< the highlight colour
  engine::Ref<engine::Image> image;
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<CursorManager> manager;

  void Awake() override;
  void OnDisable() override;
};

}  // namespace spacetd

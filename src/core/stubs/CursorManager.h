// CursorManager, ObjectCursor and PredictCursorUI: stand-ins for the target cursors and lead
// markers until they land. No marker is ever in use, so the aim camera always aims by its ray.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"

namespace spacetd {

/// The cursor that follows one marked object.
class ObjectCursor : public engine::Component {
  ENGINE_COMPONENT(ObjectCursor)
 public:
  /// The object's id published while it is aimed at.
  uint16_t ObjectId = 0;
  /// The aim point for the selected weapon.
  engine::Vector3 PredictPos2{0, 0, 0};
};

/// One lead marker on the screen.
class PredictCursorUI : public engine::Component {
  ENGINE_COMPONENT(PredictCursorUI)
 public:
  engine::Ref<engine::Transform> owner;
  engine::Ref<ObjectCursor> objectCursor;
};

class CursorManager : public engine::Component {
  ENGINE_COMPONENT(CursorManager)
 public:
  static CursorManager* GetInstance() { return instance_.Get(); }

  /// The marker in use nearest the screen point within the capture radius, if any.
  bool FindNearestPredict(const engine::Vector3& screenPoint, PredictCursorUI*& marker) {
    (void)screenPoint;
    marker = nullptr;
    return false;
  }
  void ClearPredictSelection() {}

  void Awake() override {
    if (instance_ && instance_.Get() != this) {
      engine::Destroy(gameObject());
      return;
    }
    instance_ = this;
  }

 private:
  static inline engine::Ref<CursorManager> instance_;
};

}  // namespace spacetd

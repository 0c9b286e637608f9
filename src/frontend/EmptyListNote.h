// EmptyListNote: the line a list shows while it has no rows (the load window with no saves), so
// an empty list reads as empty and not as still loading or broken.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class EmptyListNote : public engine::Component {
  ENGINE_COMPONENT(EmptyListNote)
 public:
  /// The list's rows are this transform's children; hidden templates among them do not count.
  engine::Ref<engine::Transform> content;
  engine::Ref<engine::GameObject> note;

  void LateUpdate() override;
};

}  // namespace spacetd

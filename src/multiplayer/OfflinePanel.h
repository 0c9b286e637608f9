// OfflinePanel: the lobby's answer to a room service that did not answer. While the client runs
// offline it shows why, in the player's language, with a Retry button that asks the regions
// again (the screen's rooms and matches still run offline meanwhile).
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class NetLoader;

class OfflinePanel : public engine::Component {
  ENGINE_COMPONENT(OfflinePanel)
 public:
  engine::Ref<NetLoader> loader;
  /// The reason and the Retry button, shown only offline.
  engine::Ref<engine::GameObject> panel;

  /// Asks the regions again.
  void Retry();

  void Update() override;
};

}  // namespace spacetd

// Campaign2Hub: the second campaign's controller as the lower layers see it: whether it is in the
// scene, whether one of its windows covers the ship, and a window's wish to be shown whole.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class Campaign2Hub : public engine::Component {
 public:
  /// The second campaign's controller while its scene runs.
  static Campaign2Hub* Instance() { return instance_.Get(); }
  /// A window covers the ship: the camera and the ship's widgets hold still.
  static inline bool WindowOpened = false;

  /// A window of the shared shop and upgrade set opens (true) or closes over the ship.
  virtual void FullWindow(bool opened) { (void)opened; }
  /// The save window's named save of the running second campaign.
  virtual void DoCustomSave(const std::string& name) { (void)name; }
  /// The pause menu's restart: back to the round's restart point.
  virtual void Restart() {}

 protected:
  static inline engine::Ref<Campaign2Hub> instance_;
};

}  // namespace spacetd

// SpotMenu: the second campaign's menu of a turret spot as the shared shop and upgrade windows
// see it when they serve that spot: the turret in the selected spot, mounting a bought turret
// there (the replaced one goes to the inventory), and opening the menu again on the spot. The
// spot menu (UIWidget) is the one instance while its scene runs.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class UpgradeTurret;

class SpotMenu : public engine::Component {
 public:
  static SpotMenu* Menu() { return instance_.Get(); }

  virtual bool HasSelectedSpot() const = 0;
  /// The turret of the selected spot; null for an empty spot or none selected.
  virtual UpgradeTurret* SelectedSpotTurret() const = 0;
  /// Mounts a copy of the bought turret in the selected spot; a turret it replaces goes to the
  /// inventory.
  virtual void MountInSelectedSpot(UpgradeTurret& bought) = 0;
  /// Opens the menu again on the selected spot, when there is one.
  virtual void ReopenOnSelectedSpot() = 0;

 protected:
  static inline engine::Ref<SpotMenu> instance_;
};

}  // namespace spacetd

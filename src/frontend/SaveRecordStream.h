// SaveRecordStream: what the two save files' record readers read alike.
#pragma once
#include "core/TurretState.h"
#include "platform/serial/NrbfRecordStream.h"

namespace spacetd {

class SaveRecordStream : public engine::NrbfRecordStream {
 protected:
  using NrbfRecordStream::NrbfRecordStream;

  /// A turret's own members, in the order both files store them (after the second campaign's
  /// priorities); its two colours are waited for as colorKind.
  void ReadTurretMembers(TurretState& t, Kind colorKind) {
    t.isEnabled = Bool();
    t.turretName = Text();
    t.lvlAccuracy = Int();
    t.lvlDamage = Int();
    t.lvlDPS = Int();
    t.lvlAmmoSpeed = Int();
    t.lvlAmmoTurningSpeed = Int();
    t.lvlRotateSpeed = Int();
    t.lvlFireRate = Int();
    t.lvlHeatCapacity = Int();
    t.lvlHeatPerShot = Int();
    t.lvlHeatPerSecond = Int();
    t.skinName = Text();
    t.useColor = Bool();
    Record(colorKind, t.skinColor);
    Record(colorKind, t.emissionColor);
    t.slotId = Int();
  }
};

}  // namespace spacetd

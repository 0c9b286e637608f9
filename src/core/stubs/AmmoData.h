// AmmoData: stand-in for a projectile's record in the match's projectile registry. Outside a
// match no projectile carries one.
#pragma once

namespace spacetd {

class AmmoData {
 public:
  /// Takes the record out of its registry; `hitted` also reports the hit to the other peers.
  void Remove(bool hitted) { (void)hitted; }
};

}  // namespace spacetd

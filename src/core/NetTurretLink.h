// NetTurretLink: the networked turret of a match as the weapons it carries see it. A launcher on
// the master gives a rocket of its own turret (a player's, or a bot's) the aim of this peer, and
// one of another player's turret the ship that player aims at.
#pragma once

namespace spacetd {

class NetTurretLink {
 public:
  virtual ~NetTurretLink() = default;
  /// This peer controls the turret (its owner, or the master for a bot's).
  virtual bool TurretIsMine() const = 0;
};

}  // namespace spacetd

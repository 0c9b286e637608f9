// PlayerShip: the co-op voyage's shared ship, mounted under the match's station. Each turret
// spot is a crew seat (ShipTurretData) held by nobody, a player (by actor number) or a bot (by
// bot index); the seat table changes only through the seat calls, so it is the same on every
// peer. The ship also carries the camera rig, its warp effect and star field, and the points
// enemies aim at.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/SharedShip.h"
#include "platform/engine/Event.h"

namespace spacetd {

class Hyperdrive;
class MatchStats;
class PlayerStats;
class SmartCamera;
class TurretBotSettings;
class UpgradeTurret;
class ZTurretSystem;
class ZWeapon;

/// One crew seat.
class ShipTurretData {
 public:
  explicit ShipTurretData(engine::Transform* spot);

  bool IsBot = false;
  bool IsEmpty = true;
  std::string Nickname;
  std::string WhiteNickname;
  /// 0 before any holder, -1 after a release or while a bot holds it.
  int ActorId = 0;
  int BotId = -1;
  /// This peer works out the seat weapon's heat (else the heat comes from the streams).
  bool computesHeat = true;
  bool botCanUse = true;
  engine::Ref<engine::Transform> Transform;
  engine::Ref<UpgradeTurret> Upgrade;
  engine::Ref<ZTurretSystem> Turret;
  engine::Ref<ZWeapon> Weapon;
  /// What a crew bot in this seat goes by (on the spot); none: the defaults, no targets.
  engine::Ref<TurretBotSettings> Settings;
  std::shared_ptr<PlayerStats> stats;

  /// The turret's localised name.
  std::string TurretName() const;
  bool AssignActor(int actorId);
  bool AssignBot(int botId);
  void Release();

 private:
  void SetTrack(bool held);
};

class PlayerShip : public SharedShip {
  ENGINE_COMPONENT(PlayerShip)
 public:
  static PlayerShip* Instance() { return dynamic_cast<PlayerShip*>(SharedShip::Instance()); }
  /// A player takes a seat a bot holds, before the seat changes hands.
  static engine::Event<ShipTurretData*> OnBotRelease;

  // [SECTION] Designer data
  float shipSpeed = 5;
  std::vector<engine::Ref<engine::Transform>> listTargets;
  engine::Ref<engine::Transform> defaultCamPosition;
  /// Spots a bot may not take (by seat index).
  std::vector<int> playerOnlySeats;

  // [SECTION] Run-time
  engine::Ref<Hyperdrive> hyperdrive;
  engine::Ref<engine::GameObject> StarField;

  float ShipSpeed() const { return shipSpeed; }
  ShipTurretData* GetTurretData(int spotIndex);
  std::vector<ShipTurretData>& GetTurrets() { return _turretList; }
  int SeatCount() const { return static_cast<int>(_turretList.size()); }
  /// Empty or held by a bot: a player may take it.
  bool IsTurretEmpty(int spotIndex) const;
  bool AssignPlayer(int spotIndex, int actorId);
  bool AssignBot(int spotIndex, int botId);
  void ReleasePlayer(int actorId);
  void ReleaseBot(int botId);
  /// A free seat bots may use, at random; -1 when there is none.
  int GetRandomBotTurretIndex() const;
  /// Points the local player's aim camera and the hub's selection at the seat.
  void SelectTurret(ShipTurretData& data);
  /// The seat held by that actor, -1 for none.
  int SeatOfActor(int actorId) const;
  int SeatOfBot(int botId) const;

  /// Builds the seat records (once) from the spots and their turrets.
  void BuildSeats();
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetupCamera();
  std::vector<ShipTurretData> _turretList;
  bool built_ = false;
};

}  // namespace spacetd

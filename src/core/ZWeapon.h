// ZWeapon: the base of every turret weapon. It owns the muzzles, the effect templates, heat with
// overheat and cooling, the heat glow, barrel recoil, the damage factor, shot counting, the shot
// and overheat events and the setters through which upgrades reach the weapon.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "core/WeaponTypes.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"

namespace spacetd {

class PlayerStats;
class ZWeapon;

using WeaponShootedEvent = engine::Event<ZWeapon*, const WeaponShootedArgs&>;
using WeaponOverheatEvent = engine::Event<ZWeapon*, const WeaponOverheatArgs&>;

class ZWeapon : public engine::Component {
  ENGINE_COMPONENT(ZWeapon)
 public:
  static constexpr uint16_t kNoShip = 65535;

  WeaponOverheatEvent OnOverheat;
  WeaponShootedEvent OnWeaponShooted;
  /// The ship the owning player aims at (rockets fired for a remote player home on it).
  uint16_t AimShipId = kNoShip;

  // [SECTION] Designer data
  std::vector<engine::Ref<engine::Transform>> bulletSpawns;  ///< the muzzles, fired in turn
  engine::Ref<engine::GameObject> bulletPrefab;
  engine::Ref<engine::GameObject> shootPrefab;      ///< muzzle flash
  engine::Ref<engine::GameObject> hitEffectPrefab;
  std::string shotSoundClip;                        ///< the sound played for each shot
  bool enableHeat = true;
  float heatCapacity = 100;
  float heatPerShot = 5;        ///< per second for beams
  float heatRecoveryDelay = 1;  ///< seconds after a shot before cooling resumes
  float overheatPenalty = 3;    ///< seconds after overheating before cooling starts
  bool heatEffect = false;      ///< drive the heat glow
  std::vector<engine::Ref<engine::Renderer>> listHeats;
  float damagePerHit = 0;       ///< per second for beams
  float recoilDist = 0;         ///< 0 disables recoil
  float recoilTime = 0;

  // [SECTION] Run-time state
  float shaderHeat = 0;
  float DamageFactor = 1;
  std::shared_ptr<PlayerStats> playerStats;
  EWeaponNet NetWeapon = EWeaponNet::None;
  /// In a match: the networked turret carrying the weapon (a NetTurretLink), and for a bot's
  /// turret the bot (a BotPurse) whose aim its rockets chase.
  engine::Ref<engine::Component> NetTurretObj;
  engine::Ref<engine::Component> IneBotRef;
  /// The heat fraction smoothed for the HUD, and smoothed once more.
  float HeatFactor = 0;
  float HeatFactor2 = 0;
  Timer timerHeatDelay;
  Timer timerHeatPenalty;

  // [SECTION] What the weapon is
  virtual EWeaponType GetWeaponType() const { return EWeaponType::None; }
  virtual float GetBulletSpeed() const { return 0; }
  /// The projectile speed the lead markers use when this weapon is selected.
  virtual float GetPredictSpeed() const { return 0; }
  /// The projectile speed for the turret's own aim prediction.
  virtual float GetVelocity() const { return 0; }

  // [SECTION] Upgrade setters, each given the attribute's current value
  virtual void ApplyAccuracy(float value) { (void)value; }
  virtual void ApplyDamage(float value) { damagePerHit = value; }
  virtual void ApplySpeed(float value) { (void)value; }
  virtual void ApplyTurningSpeed(float value) { (void)value; }
  virtual void ApplyFireRate(float value) { (void)value; }
  virtual void ApplyHeatCapacity(float value) { heatCapacity = value; }
  virtual void ApplyHeatPerShot(float value) { heatPerShot = value; }

  // [SECTION] Firing
  /// Switches firing on or off; each weapon then fires by itself in its fixed step.
  virtual void Shoot(bool can_shot) { canShot_ = can_shot; }
  bool IsShooting() const { return canShot_; }
  bool IsOverheated() const { return heatPenaltyActive_; }
  virtual void PlayerShooted(int barrelIndex, float fireRate);
  void PlayerHitted(bool killed);
  void StartRecoil(int i);
  void ReturnRecoil();
  engine::GameObject* owner() const { return owner_.Get(); }
  bool fromPlayer() const { return fromPlayer_; }

  // [SECTION] Heat
  float HeatValue() const { return heatValue_; }
  void SetHeatValue(float value) { UpdateHeatValue(value); }
  void UpdateHeatValue(float value);
  float HeatRealFactor() const { return heatValue_ / heatCapacity; }
  /// Takes `value` of heat off, once per fixed step, when the recovery and penalty times are over.
  void DoCooling(float value);
  /// Raises the overheat event with the time until the weapon fires again.
  void Overheated();

  /// The heat percent byte a match sends per turret.
  uint8_t NetHeatEffect() const;
  void SetNetHeatEffect(uint8_t value) { SetNetHeat(value); }
  void SetNetHeat(uint8_t value);
  /// The heat percent in bits 0-6, overheated in bit 7.
  uint8_t AuroraData() const;
  void SetAuroraData(uint8_t value);

  const std::vector<RecoilData>& listRecoil() const { return listRecoil_; }

  virtual void Init();
  void Start() override;
  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  /// Adds one shot's heat (`amount`); true when it overheated the weapon. The shot is still fired.
  bool AddShotHeat(float amount);
  void WriteHeatGlow();

  float heatValue_ = 0;
  bool heatPenaltyActive_ = false;
  bool canShot_ = false;
  bool fromPlayer_ = false;
  engine::Ref<engine::GameObject> owner_;
  std::vector<RecoilData> listRecoil_;
};

}  // namespace spacetd

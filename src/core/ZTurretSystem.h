// ZTurretSystem: turns a turret's yaw part (the head) about the base's up axis and its pitch part
// (the barrel) within limits, each at its own turning speed, toward what the turret should shoot
// at. In target and auto modes it also decides when to fire: only with the target in range and
// inside a 3-degree cone.
#pragma once
#include <string>
#include <vector>

#include "core/ZWeapon.h"
#include "platform/math/Color.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

/// Tracking mode.
enum class TTrack : uint8_t { target = 0, camera = 1, autoTrack = 2, net = 3, off = 4 };
enum class TTurretSearch : uint8_t { Nearest = 0, Random = 1 };
enum class TTurretStatus : uint8_t { idle = 0, aim = 1, shoot = 2 };

/// The idle look-around of automatic turrets.
struct ZTurretIdle {
  bool isActive = false;
  float minIdleDelay = 4;
  float maxIdleDelay = 7;
};

/// The colour of the attack-arc drawing.
struct ZTurretDebug {
  bool showAttackArcs = false;
  engine::Color ArcColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
};

class ZTurretSystem : public engine::Component {
  ENGINE_COMPONENT(ZTurretSystem)
 public:
  /// Targets are searched for on this physics layer.
  static constexpr uint32_t kTargetLayerMask = 1u << 8;
  /// The fire cone's half angle, degrees.
  static constexpr float kFireConeDegrees = 3;

  // [SECTION] Model parts
  engine::Ref<engine::Transform> dummyBase;         ///< fixed base: the turret's frame, the search centre
  engine::Ref<engine::Transform> dummyBaseModel;    ///< yaw part
  engine::Ref<engine::Transform> dummyBarrel;       ///< aim origin; its local rotation is an offset removed from every aim
  engine::Ref<engine::Transform> dummyBarrelModel;  ///< pitch part; its forward is the firing direction
  engine::Ref<engine::Transform> fpsCamera;         ///< first-person viewpoint

  // [SECTION] Designer data
  TTrack track = TTrack::autoTrack;
  engine::Ref<engine::GameObject> target;
  std::vector<std::string> targetTags;
  bool predictPosition = false;
  bool autoSearchTargets = false;
  TTurretSearch searchMode = TTurretSearch::Random;
  ZTurretIdle idleRotation;
  ZTurretDebug inspectorDebug;
  float maxRotAngleY = 60;  ///< 180 means unlimited
  float maxRotAngleX = 30;
  float maxAngSpeedY = 30;  ///< degrees per second
  float maxAngSpeedX = 30;
  float maxAttackDist = 10;
  float autoFindInterval = 1;

  // [SECTION] Run-time
  TTurretStatus turretStatus = TTurretStatus::idle;
  /// The aim point received from the network or a bot.
  engine::Vector3 TargetVector{0, 0, 0};
  bool inSight = false;
  /// Pitch, yaw in degrees: the pose joystick steering continues from.
  engine::Vector2 turretAngles{0, 0};

  ZWeapon* weapon() const { return weapon_.Get(); }
  bool predict() const { return predict_; }
  float speed() const { return speed_; }
  bool CanShot() const { return canShot_; }
  bool IsSearching() const { return IsRunning(search_); }

  virtual void ApplyRotateSpeed(float value) { maxAngSpeedY = maxAngSpeedX = value; }
  /// First-person steering by joystick axes; called each fixed step by the aim camera.
  void TrackJoystick(const engine::Vector2& axes);
  /// Whether the point lies inside the yaw and pitch arcs.
  bool CanAimTarget(const engine::Vector3& point) const;

  // [SECTION] Leads
  /// Where a shot should go to meet the target.
  engine::Vector3 PredictPosition(const engine::GameObject& targetObject) const;
  static engine::Vector3 FirstOrderIntercept(const engine::Vector3& shooterPosition, const engine::Vector3& shooterVelocity,
                                             float shotSpeed, const engine::Vector3& targetPosition,
                                             const engine::Vector3& targetVelocity);
  static float FirstOrderInterceptTime(float shotSpeed, const engine::Vector3& targetRelativePosition,
                                       const engine::Vector3& targetRelativeVelocity);

  /// fmod(a, 360), minus 360 above 180.
  static float WrapAngle(float a);
  /// a for a >= 0, else 360 - fmod(-a, 360).
  static float UnwrapAngle(float a);

  void init();
  void Start() override { init(); }
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void TrackCamera();
  void TrackNet();
  void TargetStep();
  /// Computes the wanted head and barrel rotations for the point; the pitch is limited.
  void AimAt(const engine::Vector3& point, float& pitch, float& yaw);
  void TurnHead();
  void TurnBarrel();
  void LimitPitch(float& pitch);
  bool HasParts() const;
  void StartSearch();
  engine::Routine Search();
  void FindTarget();
  void DrawIdleAngles();
  void IdleSweep();
  int SweepDirection(float goal, float current, float limit, bool yaw) const;

  engine::Ref<ZWeapon> weapon_;
  engine::RoutineHandle search_;
  bool canShot_ = false;
  float sqrAttackDist_ = 100;
  bool predict_ = false;
  float speed_ = 0;
  float angleX_ = 0, angleY_ = 0;        // idle goal
  float idleTime_ = 0;
  float angleDefX_ = 0, angleDefY_ = 0;  // current idle pose
  int angleRX_ = 0, angleRY_ = 0;        // idle sweep directions
  engine::Quaternion qHead_{1, 0, 0, 0};
  engine::Quaternion qBarrel_{1, 0, 0, 0};
};

}  // namespace spacetd

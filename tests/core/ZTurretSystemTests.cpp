// Turret tracking: turning within the limits at the turning speed, the 3-degree fire cone and
// the range, the lead point and its intercept time, and first-person steering.
#include <cmath>

#include "CombatFixture.h"

namespace spacetd::test {
namespace {

/// A weapon that reports itself as a beam.
class FakeLaser : public ZWeapon {
  ENGINE_COMPONENT(FakeLaser)
 public:
  EWeaponType GetWeaponType() const override { return EWeaponType::Laser; }
  float GetVelocity() const override { return 500; }
};

/// Remembers the last shoot request.
class ListeningGun : public ZWeapon {
  ENGINE_COMPONENT(ListeningGun)
 public:
  void Shoot(bool fire) override {
    ZWeapon::Shoot(fire);
    requests.push_back(fire);
  }
  std::vector<bool> requests;
};

class TrackingTest : public CombatTest {
 protected:
  ZTurretSystem* Turret(TTrack track, bool withGun = true) {
    engine::GameObject* root = engine::GameObject::Create("Turret");
    root->SetActive(false);
    if (withGun) gun = root->AddComponent<ListeningGun>();
    ZTurretSystem* tracking = MakeTracking(root, track);
    root->SetActive(true);
    Steps(1);
    return tracking;
  }
  static float Yaw(const ZTurretSystem& t) { return ZTurretSystem::WrapAngle(t.dummyBaseModel->localEulerAngles().y); }
  static float Pitch(const ZTurretSystem& t) { return ZTurretSystem::WrapAngle(t.dummyBarrelModel->localEulerAngles().x); }
  ListeningGun* gun = nullptr;
};

TEST_F(TrackingTest, CameraTrackingTurnsAtItsSpeedAndHoldsThePitchLimit) {
  ZTurretSystem* turret = Turret(TTrack::camera);
  turret->maxAngSpeedY = 50;
  SmartCamera::UseThirdView = true;
  // Far to the right and steeply up: the yaw has no limit, the pitch stops at 30 degrees up.
  SmartCamera::CameraTarget = engine::Vector3(100, 1 + 100 * std::tan(60 * engine::Mathf::Deg2Rad), 0.001f);
  Steps(1);
  EXPECT_NEAR(Yaw(*turret), 1, 1e-3);  // 50 degrees a second for one step
  Steps(200);
  EXPECT_NEAR(Yaw(*turret), 90, 0.05f);
  EXPECT_NEAR(Pitch(*turret), -30, 0.05f);
  EXPECT_FALSE(turret->inSight);
  EXPECT_NEAR(turret->turretAngles.x, 330, 0.05f);
}

TEST_F(TrackingTest, WithoutTheThirdPersonViewCameraTrackingLeavesTheTurretAlone) {
  ZTurretSystem* turret = Turret(TTrack::camera);
  SmartCamera::UseThirdView = false;
  SmartCamera::CameraTarget = engine::Vector3(10, 1, 0);
  Steps(20);
  EXPECT_EQ(Yaw(*turret), 0.0f);
}

TEST_F(TrackingTest, PitchGoalsBeyondTheLimitStopAtIt) {
  struct Case {
    float goal, limited;
  };
  ZTurretSystem* turret = Turret(TTrack::off);
  for (const Case& c : {Case{200, 330}, Case{100, 30}, Case{20, 20}, Case{345, 345}}) {
    turret->turretAngles = engine::Vector2(c.goal, 0);
    turret->TrackJoystick({0, 0});
    EXPECT_NEAR(turret->turretAngles.x, c.limited, 1e-3) << c.goal;
    EXPECT_EQ(turret->inSight, c.goal == c.limited) << c.goal;
  }
}

TEST_F(TrackingTest, TheTargetIsFiredAtOnlyInRangeAndInsideTheCone) {
  struct Case {
    float distance;
    float offAxisDegrees;
    bool fires;
    TTurretStatus status;
  };
  for (const Case& c : {Case{10, 0, true, TTurretStatus::shoot}, Case{10.01f, 0, false, TTurretStatus::idle},
                        Case{9, 2.9f, true, TTurretStatus::shoot}, Case{9, 3.1f, false, TTurretStatus::aim}}) {
    NewRun();
    ZTurretSystem* turret = Turret(TTrack::target);
    turret->maxAttackDist = 10;
    turret->maxAngSpeedX = turret->maxAngSpeedY = 0;  // the barrel stays on the z axis
    turret->init();
    float a = c.offAxisDegrees * engine::Mathf::Deg2Rad;
    engine::GameObject* target = engine::GameObject::Create("Target");
    target->transform().SetPosition({c.distance * std::sin(a), 1, c.distance * std::cos(a)});
    turret->target = target;
    Steps(1);
    EXPECT_EQ(turret->CanShot(), c.fires) << c.distance << " " << c.offAxisDegrees;
    ASSERT_FALSE(gun->requests.empty());
    EXPECT_EQ(gun->requests.back(), c.fires);
    EXPECT_EQ(turret->turretStatus, c.status);
  }
}

TEST_F(TrackingTest, AnAutomaticTurretDropsATargetOutOfRangeAndStopsFiring) {
  ZTurretSystem* turret = Turret(TTrack::autoTrack);
  turret->maxAttackDist = 10;
  turret->init();
  engine::GameObject* target = engine::GameObject::Create("Target");
  target->transform().SetPosition({0, 1, 5});
  turret->target = target;
  Steps(5);
  EXPECT_TRUE(gun->requests.back());
  target->transform().SetPosition({0, 1, 20});
  Steps(1);
  EXPECT_FALSE(turret->target);
  Steps(1);
  EXPECT_EQ(turret->turretStatus, TTurretStatus::idle);
  EXPECT_FALSE(gun->requests.back());
}

TEST_F(TrackingTest, TheYawArcIsCheckedUnlessItIsHalfTheCircle) {
  ZTurretSystem* turret = Turret(TTrack::target);
  turret->maxAttackDist = 100;
  engine::GameObject* target = engine::GameObject::Create("Behind");
  target->transform().SetPosition({0, 1, -10});
  turret->target = target;
  turret->maxRotAngleY = 170;
  Steps(10);
  EXPECT_EQ(Yaw(*turret), 0.0f);
  EXPECT_FALSE(turret->inSight);
  turret->maxRotAngleY = 180;
  Steps(10);
  EXPECT_NE(Yaw(*turret), 0.0f);
}

TEST_F(TrackingTest, ABeamNeverLeadsWhateverTheSettingSays) {
  engine::GameObject* root = engine::GameObject::Create("Turret");
  root->SetActive(false);
  root->AddComponent<FakeLaser>();
  ZTurretSystem* turret = MakeTracking(root, TTrack::target);
  turret->predictPosition = true;
  root->SetActive(true);
  Steps(1);
  EXPECT_FALSE(turret->predict());
  EXPECT_EQ(turret->speed(), 0.0f);
}

// The lead rule: w = the target's velocity less the shot speed along the line of sight, t the
// first meeting time for w, the lead point the target plus t w. Shot speed 5, a target 18 ahead
// crossing at 3: w = (3, 0, -5), |p + t w| = 5 t gives 9 t^2 - 180 t + 324 = 0, so t = 2 or 18;
// the first is the aim: (0, 1, 18) + 2 (3, 0, -5) = (6, 1, 8).
TEST_F(TrackingTest, TheLeadPointIsTheTargetPlusTheFirstMeetingTimeTimesTheGivenRelativeVelocity) {
  ZTurretSystem* turret = Turret(TTrack::target, false);
  engine::GameObject* target = engine::GameObject::Create("Target");
  target->transform().SetPosition({0, 1, 18});
  auto* body = target->AddComponent<engine::Rigidbody>();
  body->velocity = engine::Vector3(3, 0, 0);
  turret->predictPosition = true;
  ZWeaponProjectile* shooter = MakeGun(1, 1);
  shooter->velocity = 5;
  shooter->transform()->SetParent(turret->transform(), false);
  turret->init();
  ASSERT_TRUE(turret->predict());
  engine::Vector3 lead = turret->PredictPosition(*target);
  EXPECT_NEAR(lead.x, 6, 1e-3);
  EXPECT_NEAR(lead.y, 1, 1e-4);
  EXPECT_NEAR(lead.z, 8, 1e-3);
  // A target standing still: w = (0, 0, -5) is as fast as the shot, so |p + t w| = 5 t has the
  // one root 324 / 180 = 1.8 s, and the lead is half the target's distance away.
  body->velocity = engine::Vector3(0, 0, 0);
  lead = turret->PredictPosition(*target);
  EXPECT_NEAR(lead.x, 0, 1e-4);
  EXPECT_NEAR(lead.z, 9, 1e-3);
}

TEST_F(TrackingTest, InterceptTimes) {
  struct Case {
    const char* what;
    float speed;
    engine::Vector3 position, velocity;
    float expected;
  };
  const Case cases[] = {
      {"still target", 10, {0, 0, 20}, {0, 0, 0}, 0},
      {"running away faster than the shot", 10, {0, 0, 20}, {0, 0, 15}, 0},
      {"coming straight in", 10, {0, 0, 20}, {0, 0, -10}, 1},
      {"crossing slower than the shot", 20, {0, 0, 20}, {10, 0, 0}, 1.1547005f},
      // Faster than the shot and closing: two meetings, 20 - 15 t = 10 t at 0.8 s and, once it has
      // passed, 15 t - 20 = 10 t at 4 s. The first is the one to aim at.
      {"coming in faster than the shot", 10, {0, 0, 20}, {0, 0, -15}, 0.8f},
      // Crossing and closing at 10 against a shot of 7.5: 43.75 t^2 - 320 t + 400 = 0, t = 1.6
      // (the target is then at (9.6, 0, 7.2), 12 away = 7.5 x 1.6) or 40 / 7.
      {"crossing and closing faster than the shot", 7.5f, {0, 0, 20}, {6, 0, -8}, 1.6f},
      // At the shot's own speed across the line of sight there is no time to divide out.
      {"crossing at the shot's speed", 10, {0, 0, 20}, {10, 0, 0}, 0},
      {"at the muzzle, moving at the shot's speed", 10, {0, 0, 0}, {10, 0, 0}, 0},
      {"no meeting at all", 1, {0, 0, 20}, {10, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    float t = ZTurretSystem::FirstOrderInterceptTime(c.speed, c.position, c.velocity);
    EXPECT_TRUE(std::isfinite(t)) << c.what;
    EXPECT_NEAR(t, c.expected, 1e-4) << c.what;
  }
}

TEST_F(TrackingTest, TheJoystickSteersTheYawFreelyAndThePitchWithinItsLimit) {
  ZTurretSystem* turret = Turret(TTrack::camera);
  turret->maxAngSpeedY = turret->maxAngSpeedX = 90;
  for (int i = 0; i < 100; ++i) turret->TrackJoystick({1, 1});
  EXPECT_NEAR(turret->turretAngles.y, 180, 1e-3);
  EXPECT_NEAR(turret->turretAngles.x, 330, 1e-3);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(Yaw(*turret), 180), 0, 1e-3);
  EXPECT_NEAR(Pitch(*turret), -30, 1e-3);
}

TEST_F(TrackingTest, AutomaticSearchFindsATaggedTargetInItsArcs) {
  ZTurretSystem* turret = Turret(TTrack::autoTrack);
  turret->autoSearchTargets = true;
  turret->targetTags = {"Enemy"};
  turret->maxAttackDist = 30;
  turret->searchMode = TTurretSearch::Nearest;
  turret->init();
  MakeTarget("Far", {0, 1, 25});
  MakeTarget("Near", {2, 1, 12});
  MakeTarget("Friend", {0, 1, 8}, "Station");
  MakeTarget("Behind", {0, 1, -6});
  Steps(120);
  ASSERT_TRUE(turret->target);
  EXPECT_EQ(turret->target->name, "Near");
}

TEST_F(TrackingTest, AimArcsAcceptPointsOnTheirEdges) {
  ZTurretSystem* turret = Turret(TTrack::off);
  turret->maxRotAngleY = 60;
  turret->maxRotAngleX = 30;
  auto at = [](float yawDegrees, float distance) {
    float a = yawDegrees * engine::Mathf::Deg2Rad;
    return engine::Vector3(distance * std::sin(a), 1, distance * std::cos(a));
  };
  EXPECT_TRUE(turret->CanAimTarget(at(59.9f, 10)));
  EXPECT_FALSE(turret->CanAimTarget(at(60.5f, 10)));
  EXPECT_FALSE(turret->CanAimTarget({0, 1 + 10 * std::tan(31 * engine::Mathf::Deg2Rad), 10}));
}

}  // namespace
}  // namespace spacetd::test

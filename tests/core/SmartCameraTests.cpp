// The aim camera: drags move the cursor within its borders, the rig turns with a pitch limit,
// and each fixed step the cursor becomes an aim point: the ray's hit, or far out along it.
#include <cmath>

#include "CombatFixture.h"
#include "core/Joystick.h"
#include "core/UpgradeTurret.h"
#include "frontend/SettingsFlat.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Camera.h"

namespace spacetd::test {
namespace {

// The rig is an anchor, a rotation node below it and the lens below that, 6 units back. Input is
// read on frames, while the aim point is published on fixed steps, so the tests use World::Frame
// for drags and Steps for aiming.
class SmartCameraTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // Sensitivity is static. It is set to 1 here and again in TearDown, because a test may raise
    // it.
    SettingsFlat::Sensitivity = 1;
    anchor = engine::GameObject::Create("CameraRig");
    // The rig stays inactive until its references, curve and both init calls are done, so the
    // first frame runs on a complete camera.
    anchor->SetActive(false);
    engine::GameObject* rotation = engine::GameObject::Create("CameraRotation", anchor);
    engine::GameObject* lens = engine::GameObject::Create("Main Camera", rotation);
    lens->SetTag("MainCamera");
    lens->transform().SetLocalPosition({0, 0, -6});
    camera = anchor->AddComponent<SmartCamera>();
    camera->cameraPosition = &anchor->transform();
    camera->cameraRotation = &rotation->transform();
    camera->mainCamera = lens->AddComponent<engine::Camera>();
    // The curve is 0 between -0.5 and 0.5 and rises to 1 at both ends. The flat middle is the dead
    // zone in which the cursor does not turn the rig.
    camera->camMotionCurve = engine::AnimationCurve({{-1, 1, 0, 0}, {-0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 0, 0}});
    camera->InitInstance();
    camera->Init();
    anchor->SetActive(true);
    engine::World::Frame(1.0 / 60.0);
  }
  void TearDown() override {
    SettingsFlat::Sensitivity = 1;
    CombatTest::TearDown();
  }
  engine::GameObject* anchor = nullptr;
  SmartCamera* camera = nullptr;
};

TEST_F(SmartCameraTest, TheCursorStartsAtTheScreenCentreInWholePixels) {
  // This is half of a 1920 x 1080 screen, and the cursor positions expected in the other tests are
  // counted from it.
  EXPECT_EQ(camera->cursorPosition(), engine::Vector3(960, 540, 0));
}

TEST_F(SmartCameraTest, AMissAimsFarOutAlongTheRayAndPublishesNoShip) {
  Steps(1);
  EXPECT_EQ(SmartCamera::aimShipId, SmartCamera::kNoShip);
  // The ray is rebuilt from the same cursor the step used, so the distance from its origin shows
  // how far out the target was placed.
  engine::Ray ray = camera->camera()->ScreenPointToRay(camera->cursorPosition());
  EXPECT_NEAR(engine::Vec3::Distance(SmartCamera::CameraTarget, ray.origin), 30000, 1);
}

TEST_F(SmartCameraTest, AHitAimsAtThePointStruck) {
  MakeTarget("Rock", {0, 0, 40}, "Untagged", 2, 0);
  Steps(1);
  // The ray through the screen centre meets the near side of the sphere, so the aim point lies one
  // radius, 2, from its centre.
  EXPECT_NEAR(engine::Vec3::Distance(SmartCamera::CameraTarget, {0, 0, 40}), 2, 0.01f);  // on its surface
  // A hit alone does not name a ship: this untagged rock leaves the id at kNoShip.
  EXPECT_EQ(SmartCamera::aimShipId, SmartCamera::kNoShip);
}

TEST_F(SmartCameraTest, ADragMovesTheCursorByTheDragTimesTheSensitivity) {
  SettingsFlat::Sensitivity = 2;
  engine::InputInjector::PointerDown(0, {300, 300});
  // The press needs a frame of its own. It sets the point the drag is measured from, and the
  // finger's own position never becomes the cursor's.
  engine::World::Frame(1.0 / 60.0);
  engine::InputInjector::PointerMove(0, {310, 295});
  engine::World::Frame(1.0 / 60.0);
  // The drag of (10, -5) is doubled to (20, -10), which takes the cursor from (960, 540) to (980,
  // 530).
  EXPECT_EQ(camera->cursorPosition(), engine::Vector3(980, 530, 0));
  engine::InputInjector::PointerUp(0, {310, 295});
  engine::World::Frame(1.0 / 60.0);
  EXPECT_FALSE(camera->fingering());
}

TEST_F(SmartCameraTest, ADragOntoOrPastABorderKeepsThatCoordinate) {
  // The borders are a tenth of the screen in: x 192..1728, y 108..972, both excluded.
  camera->MoveCursor(768, 100);
  // 960 + 768 is exactly 1728, on the excluded border, so x stays. Each axis is judged alone, and
  // y still moves to 640.
  EXPECT_EQ(camera->cursorPosition(), engine::Vector3(960, 640, 0));
  camera->MoveCursor(767, 400);
  // 960 + 767 = 1727 is just inside and is taken, while 640 + 400 = 1040 passes 972, so y keeps
  // 640.
  EXPECT_EQ(camera->cursorPosition(), engine::Vector3(1727, 640, 0));
}

TEST_F(SmartCameraTest, TheRigPitchStaysWithinItsLimitAndTheYawHasNone) {
  // The cursor goes to (1660, 940), inside the borders and about 0.73 of the way from the centre
  // to the screen edge on both axes.
  camera->MoveCursor(700, 400);  // up and to the right, past the dead zone
  // Ten seconds are enough for the pitch to stop at -40 and for the yaw to pass a full turn. The
  // yaw adds up and is not wrapped at 360.
  for (int i = 0; i < 600; ++i) engine::World::Frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(camera->pitch(), -40);
  EXPECT_GT(camera->yaw(), 360);
}

TEST_F(SmartCameraTest, AFingerThatVanishesWithoutEndingStopsSteering) {
  engine::InputInjector::PointerDown(0, {300, 300});
  engine::World::Frame(1.0 / 60.0);
  ASSERT_TRUE(camera->fingering());
  engine::InputInjector::PointerCancel(0);
  engine::World::Frame(1.0 / 60.0);
  engine::World::Frame(1.0 / 60.0);
  EXPECT_FALSE(camera->fingering());
  // A finger with another id must be able to take over after the cancelled one. Its 20 pixels move
  // x from 960 to 980, which also shows that the first finger left the cursor alone.
  engine::InputInjector::PointerDown(3, {400, 300});
  engine::World::Frame(1.0 / 60.0);
  engine::InputInjector::PointerMove(3, {420, 300});
  engine::World::Frame(1.0 / 60.0);
  EXPECT_EQ(camera->cursorPosition().x, 980);
}

TEST_F(SmartCameraTest, FirstPersonWithoutAViewpointKeepsTheThirdPersonViewAndHidesTheSticks) {
  engine::GameObject* fixed = engine::GameObject::Create("Fixed");
  engine::GameObject* floating = engine::GameObject::Create("Floating");
  camera->fixedJoystick = fixed->AddComponent<Joystick>();
  camera->floatingJoystick = floating->AddComponent<Joystick>();
  camera->AssignTurret(nullptr, nullptr);
  camera->SetView(ECameraView::FirstPerson);
  // The requested view is recorded even though it cannot be shown; UseThirdView tells which view
  // is really in effect, and the distance stays at the third-person value.
  EXPECT_EQ(SmartCamera::CameraView, ECameraView::FirstPerson);
  EXPECT_TRUE(SmartCamera::UseThirdView);
  EXPECT_FALSE(fixed->activeSelf());
  EXPECT_FALSE(floating->activeSelf());
  EXPECT_EQ(camera->currentJoystick(), nullptr);
  EXPECT_FLOAT_EQ(camera->zDistance(), camera->cameraDistance);
}

TEST_F(SmartCameraTest, InFirstPersonTheShownStickSteersTheAssignedTurret) {
  engine::GameObject* turretObject = engine::GameObject::Create("Turret");
  turretObject->SetActive(false);
  ZTurretSystem* tracking = MakeTracking(turretObject, TTrack::camera);
  tracking->maxAngSpeedY = 90;
  // The eye hangs under the barrel model and so turns with the gun. Having this viewpoint is what
  // lets first person take effect here.
  engine::GameObject* eye = engine::GameObject::Create("Eye", tracking->dummyBarrelModel->gameObject());
  tracking->fpsCamera = &eye->transform();
  auto* turret = turretObject->AddComponent<UpgradeTurret>();
  turretObject->SetActive(true);
  engine::GameObject* fixed = engine::GameObject::Create("Fixed");
  fixed->transform().SetPosition({200, 200, 0});
  engine::GameObject* floating = engine::GameObject::Create("Floating");
  camera->fixedJoystick = fixed->AddComponent<Joystick>();
  camera->floatingJoystick = floating->AddComponent<Joystick>();

  camera->AssignTurret(nullptr, turret);
  camera->SetView(ECameraView::FirstPerson);
  EXPECT_FALSE(SmartCamera::UseThirdView);
  EXPECT_EQ(camera->zDistance(), 0.0f);
  EXPECT_TRUE(fixed->activeSelf());
  EXPECT_FALSE(floating->activeSelf());
  ASSERT_EQ(camera->currentJoystick(), camera->fixedJoystick.Get());
  EXPECT_EQ(camera->cursorPosition(), engine::Vector3(960, 540, 0));  // the aim ray goes through the centre

  // The press is 80 pixels to the right of the stick's centre at (200, 200).
  camera->fixedJoystick->Press({280, 200});  // full deflection to the right
  // Fifty fixed steps of 0.02 s make one second, so at 90 degrees a second the turret ends at 90.
  Steps(50);
  EXPECT_NEAR(tracking->turretAngles.y, 90, 1e-2);
  camera->SetView(ECameraView::ThirdPerson);
  EXPECT_FALSE(fixed->activeSelf());
  EXPECT_EQ(camera->currentJoystick(), nullptr);
}

}  // namespace
}  // namespace spacetd::test

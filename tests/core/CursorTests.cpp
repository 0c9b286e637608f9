// Target cursors and lead markers: what counts as on screen, where the off-screen arrow goes,
// which marker the aim captures, and where a marker leads its ship.
#include <cmath>

#include "CombatFixture.h"
#include "core/CursorManager.h"
#include "core/CursorProfile.h"
#include "core/CursorUI.h"
#include "core/ObjectCursor.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace spacetd::test {
namespace {

class CursorTest : public CombatTest {
 protected:
  // A 1920 x 1080 screen and an aim cursor 40 pixels wide: markers are captured strictly within
  // a squared distance of 40 x 40 x 0.5 = 800 pixels.
  void SetUp() override {
    CombatTest::SetUp();
    auto* aimCursor = engine::RectTransform::Create("Aim", nullptr);
    aimCursor->SetSizeDelta({40, 40});
    auto* marker = engine::RectTransform::Create("Marker", nullptr);
    marker->gameObject()->SetActive(false);
    marker->gameObject()->AddComponent<engine::Image>();
    marker->gameObject()->AddComponent<PredictCursorUI>();
    engine::GameObject* holder = engine::GameObject::Create("Cursors");
    holder->SetActive(false);
    manager = holder->AddComponent<CursorManager>();
    manager->playerCursor = aimCursor;
    manager->predictPrefab = marker->gameObject();
    holder->SetActive(true);
    manager->Init();
  }

  PredictCursorUI* MarkerAt(float x, float y, engine::Color highlight = engine::Color::red) {
    PredictCursorUI* marker = manager->GetNewPredict();
    marker->transform()->SetPosition({x, y, 0});
    marker->color = highlight;
    marker->image->color = engine::Color::white;
    return marker;
  }

  CursorManager* manager = nullptr;
};

TEST_F(CursorTest, TheScreenRectangleIncludesItsLowerBordersAndExcludesItsUpperOnes) {
  EXPECT_FLOAT_EQ(manager->minSqrDist, 800);
  struct Case {
    engine::Vector3 point;
    bool onScreen;
  };
  const Case cases[] = {
      {{96, 54, 10}, true},      // exactly on the left and bottom borders (5 %)
      {{1824, 500, 10}, false},  // exactly on the right border (95 %)
      {{500, 1026, 10}, false},  // exactly on the top border
      {{1823.9f, 1025.9f, 10}, true},
      {{960, 540, -10}, false},  // behind the camera
      {{95.9f, 540, 10}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectCursor::IsOnScreen(c.point), c.onScreen) << c.point.x << "," << c.point.y;
}

TEST_F(CursorTest, TheArrowSitsOnTheInnerFrameTowardTheObjectAndFlipsBehindTheCamera) {
  // Half screen (960, 540), frame 0.9 of it: (864, 486).
  engine::Vector3 right = ObjectCursor::ArrowOffset({3000, 540, 10});
  EXPECT_NEAR(right.x, 864, 1e-3);
  EXPECT_NEAR(right.y, 0, 1e-3);
  engine::Vector3 behind = ObjectCursor::ArrowOffset({3000, 540, -10});
  EXPECT_LT(behind.x, 0);  // mirrored through the centre: the object is behind, to the left
  engine::Vector3 corner = ObjectCursor::ArrowOffset({960 + 1728, 540 + 972, 10});
  EXPECT_NEAR(corner.x, 864, 1e-2);
  EXPECT_NEAR(corner.y, 486, 1e-2);
}

TEST_F(CursorTest, TheNearestMarkerStrictlyInsideTheRadiusIsCapturedAndTiesKeepTheEarlier) {
  PredictCursorUI* far = MarkerAt(500 + 20, 500 + 20);  // 800: on the radius, outside
  PredictCursorUI* first = MarkerAt(500 + 10, 500);     // 100
  PredictCursorUI* twin = MarkerAt(500, 500 - 10);      // 100, later in the list
  PredictCursorUI* found = nullptr;
  ASSERT_TRUE(manager->FindNearestPredict({500, 500, 0}, found));
  EXPECT_EQ(found, first);
  EXPECT_EQ(first->image->color, engine::Color::red);  // highlighted
  (void)twin;
  first->gameObject()->SetActive(false);  // released: its colour comes back
  EXPECT_EQ(first->image->color, engine::Color::white);
  twin->gameObject()->SetActive(false);
  EXPECT_FALSE(manager->FindNearestPredict({500, 500, 0}, found));
  EXPECT_EQ(found, nullptr);
  (void)far;
}

class LeadTest : public CombatTest {
 protected:
  // A marked ship 100 units ahead of a shooter at the origin; shots fly at 50 units a second.
  void SetUp() override {
    CombatTest::SetUp();
    engine::GameObject* shooter = engine::GameObject::Create("Shooter");
    PlayerController::ShooterTransform = &shooter->transform();
    PlayerController::AmmoSpeed = 50;
    ship = engine::GameObject::Create("Ship");
    ship->SetActive(false);
    ship->transform().SetPosition({0, 0, 100});
    body = ship->AddComponent<engine::Rigidbody>();
    cursor = ship->AddComponent<ObjectCursor>();
    cursor->profile = &profile;
    ship->SetActive(true);
  }
  void TearDown() override {
    PlayerController::ShooterTransform = nullptr;
    CombatTest::TearDown();
  }
  CursorProfile profile;
  engine::GameObject* ship = nullptr;
  engine::Rigidbody* body = nullptr;
  ObjectCursor* cursor = nullptr;
};

TEST_F(LeadTest, ASlowBodyGetsNoLeadAndAMovingOneIsLedAlongTheTrueInterceptAtHalfTheDistance) {
  body->velocity = {0.3f, 0, 0};  // |V|^2 = 0.09, under 0.1
  EXPECT_EQ(cursor->PredictPosition2(), engine::Vector3(0, 0, 100));
  body->velocity = {20, 0, 0};
  engine::Vector3 lead = cursor->PredictPosition2();
  // A shot at 50 meets a target crossing at 20 from 100 away after t = 100 / sqrt(50^2 - 20^2).
  float t = 100 / std::sqrt(50.0f * 50 - 20 * 20);
  engine::Vector3 intercept(20 * t, 0, 100);
  EXPECT_LT(engine::Vec3::Angle(lead, intercept), 1e-3f);  // the gun is pointed right
  // The point itself lies about halfway: what the turret's range test measures.
  EXPECT_NEAR(engine::Vec3::Magnitude(lead) / engine::Vec3::Magnitude(intercept), 0.5f, 0.05f);
  EXPECT_EQ(cursor->PredictPositionForBot({0, 0, 0}, 50), lead);
}

}  // namespace
}  // namespace spacetd::test

// Turret model animations: vents that open for the whole of an overheat, a part that kicks out
// on every shot and is back before the next, and flaps that swing pair after pair.
#include "CombatFixture.h"
#include "core/OverheatAnimation.h"
#include "core/ShootAnimation.h"
#include "core/ShootAnimation2.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd::test {
namespace {

class AnimationTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    gun = MakeGun(1, 1);
  }
  engine::Transform* Part(const std::string& name, engine::GameObject* parent) {
    return &engine::GameObject::Create(name, parent)->transform();
  }
  // Steps until `seconds` of game time have passed since `from`.
  static void RunUntil(float from, float seconds) {
    while (Now() < from + seconds - 1e-4f) Steps(1);
  }
  ZWeaponProjectile* gun = nullptr;
};

TEST_F(AnimationTest, VentsOpenBlowAndCloseWithinTheCoolingTime) {
  engine::GameObject* vents = engine::GameObject::Create("Vents", gun->gameObject());
  auto* animation = vents->AddComponent<OverheatAnimation>();
  animation->leftPart = Part("Left", vents);
  animation->rightPart = Part("Right", vents);
  animation->rightPart->SetLocalPosition({1, 0, 0});
  auto* smoke = engine::GameObject::Create("Smoke", vents)->AddComponent<engine::ParticleSystem>();
  animation->listParticles.push_back(smoke);
  gun->gameObject()->SetActive(true);
  EXPECT_FALSE(smoke->gameObject()->activeSelf());

  float start = Now();
  gun->OnOverheat.Invoke(gun, WeaponOverheatArgs{13});
  EXPECT_TRUE(smoke->gameObject()->activeSelf());
  RunUntil(start, 0.25f);
  EXPECT_NEAR(animation->progress, 0.5f, 0.05f);
  RunUntil(start, 0.6f);
  EXPECT_FLOAT_EQ(animation->progress, 1);
  EXPECT_NEAR(animation->leftPart->localPosition().x, 0.35f, 1e-5f);
  EXPECT_NEAR(animation->rightPart->localPosition().x, 1 - 0.35f, 1e-5f);
  // Twelve seconds of venting fade the particles from full to nothing.
  RunUntil(start, 0.5f + 6);
  EXPECT_NEAR(smoke->emission.rateOverTime, 50, 2);
  RunUntil(start, 12.52f);
  EXPECT_FLOAT_EQ(animation->progress, 1);
  RunUntil(start, 12.75f);
  EXPECT_NEAR(animation->progress, 0.5f, 0.06f);
  EXPECT_EQ(smoke->emission.rateOverTime, 0);
  RunUntil(start, 13.1f);
  EXPECT_EQ(animation->progress, 0);
  EXPECT_EQ(animation->leftPart->localPosition(), engine::Vector3(0, 0, 0));
  EXPECT_FALSE(smoke->gameObject()->activeSelf());
}

TEST_F(AnimationTest, AShortOverheatOnlyOpensAndClosesTheVents) {
  engine::GameObject* vents = engine::GameObject::Create("Vents", gun->gameObject());
  auto* animation = vents->AddComponent<OverheatAnimation>();
  animation->leftPart = Part("Left", vents);
  animation->rightPart = Part("Right", vents);
  gun->gameObject()->SetActive(true);
  float start = Now();
  gun->OnOverheat.Invoke(gun, WeaponOverheatArgs{0.8f});
  // Fully open at half a second, then straight into closing.
  float widest = 0, widestAt = 0;
  while (Now() < start + 0.6f) {
    Steps(1);
    if (animation->progress > widest) widest = animation->progress, widestAt = Now() - start;
  }
  EXPECT_FLOAT_EQ(widest, 1);
  EXPECT_NEAR(widestAt, 0.5f, 0.03f);
  EXPECT_LT(animation->waitTime, 0);
  RunUntil(start, 0.77f);
  EXPECT_NEAR(animation->progress, 0.5f, 0.06f);
  RunUntil(start, 1.04f);
  EXPECT_EQ(animation->progress, 0);
}

TEST_F(AnimationTest, APushedPartIsBackBeforeTheNextCycle) {
  engine::Transform* breech = Part("Breech", gun->gameObject());
  breech->SetLocalPosition({0, 0, 2});
  auto* animation = breech->gameObject()->AddComponent<ShootAnimation>();
  animation->stickOut = breech;
  gun->gameObject()->SetActive(true);

  float start = Now();
  gun->OnWeaponShooted.Invoke(gun, WeaponShootedArgs{0, 2});  // a 2 s cycle: out, wait 1.05 s, back
  RunUntil(start, 0.2f);
  EXPECT_NEAR(breech->localPosition().z, 3, 1e-4f);
  RunUntil(start, 1.2f);
  EXPECT_NEAR(breech->localPosition().z, 3, 1e-4f);
  RunUntil(start, 1.75f + 0.02f);
  EXPECT_NEAR(breech->localPosition().z, 2, 1e-4f);  // closeBoost (0.25 s) before the next cycle

  // At a 0.3 s cycle there is no wait: the part starts back once fully out, and a new shot puts
  // it back at rest and pushes it out afresh.
  start = Now();
  gun->OnWeaponShooted.Invoke(gun, WeaponShootedArgs{0, 0.3f});
  RunUntil(start, 0.3f);
  EXPECT_LT(breech->localPosition().z, 3 - 0.1f);
  gun->OnWeaponShooted.Invoke(gun, WeaponShootedArgs{0, 0.3f});
  EXPECT_NEAR(breech->localPosition().z, 2, 1e-4f);
  EXPECT_FLOAT_EQ(animation->waitTime, 0.3f - 0.25f - 0.5f - 0.2f);
}

TEST_F(AnimationTest, FlapPairsSwingOneAfterTheOther) {
  engine::GameObject* flaps = engine::GameObject::Create("Flaps", gun->gameObject());
  auto* animation = flaps->AddComponent<ShootAnimation2>();
  animation->curveAngle = engine::AnimationCurve{{0, 0, 90, 90}, {1, 90, 90, 90}};  // 90 degrees a second
  animation->animationTime = 1;
  for (int i = 0; i < 3; ++i) {
    animation->leftParts.push_back(Part("L" + std::to_string(i), flaps));
    animation->rightParts.push_back(Part("R" + std::to_string(i), flaps));
  }
  gun->gameObject()->SetActive(true);
  auto yaw = [&](size_t i, bool left) {
    engine::Transform* part = (left ? animation->leftParts : animation->rightParts)[i].Get();
    float y = part->localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  };
  float start = Now();
  gun->OnWeaponShooted.Invoke(gun, WeaponShootedArgs{0, 1});
  RunUntil(start, 0.1f);
  EXPECT_GT(yaw(0, true), 1);
  EXPECT_LT(yaw(0, false), -1);
  EXPECT_NEAR(yaw(1, true), 0, 1e-3f);
  RunUntil(start, 0.3f);
  EXPECT_GT(yaw(1, true), 1);
  EXPECT_NEAR(yaw(2, true), 0, 1e-3f);
  RunUntil(start, 0.5f);
  EXPECT_GT(yaw(2, true), 1);
  EXPECT_NEAR(yaw(0, true) - yaw(2, true), 0.4f * 90, 3);
}

}  // namespace
}  // namespace spacetd::test

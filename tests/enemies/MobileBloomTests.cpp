// MobileBloom: its strength from the settings, switching off at 0, the tint and threshold
// arithmetic, and what it hands to the renderer.
#include <gtest/gtest.h>

#include "enemies/MobileBloom.h"
#include "frontend/SettingsFlat.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"

namespace spacetd::test {
namespace {

using engine::Color;
using engine::PostEffects;

// The tests add a MobileBloom to a camera object, change its strength or tint, and read the result
// back twice: from the component and from the static PostEffects::bloom it writes to. World,
// SettingsFlat and PostEffects are state shared by the whole process, so NewRun clears all three
// before and after each test.
class MobileBloomTest : public ::testing::Test {
 protected:
  void SetUp() override { NewRun(); }
  void TearDown() override { NewRun(); }
  static void NewRun() {
    engine::World::Reset();
    SettingsFlat::Reset();
    PostEffects::Reset();
  }

  // Makes a new tagged camera on each call rather than finding the existing one, so call it once
  // per run or the world holds two main cameras.
  static engine::GameObject* MainCamera() {
    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    return camera;
  }
};

TEST_F(MobileBloomTest, TakesItsStrengthFromTheSettingsWhenCreated) {
  struct Case {
    float setting;
    bool on;
  };
  for (const Case& c : {Case{3.0f, true}, Case{0.25f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.setting);
    // Each case needs a clean world, and the reset must come before the setting is written, or it
    // would wipe it. The component reads the setting as it is added.
    NewRun();
    SettingsFlat::Bloom = c.setting;
    auto* bloom = MainCamera()->AddComponent<MobileBloom>();
    EXPECT_FLOAT_EQ(bloom->BloomValue(), c.setting);
    EXPECT_EQ(bloom->enabled(), c.on);
    EXPECT_EQ(PostEffects::bloom.enabled, c.on);
    if (c.on) {
      EXPECT_FLOAT_EQ(PostEffects::bloom.intensity, c.setting);
    }
  }
}

TEST_F(MobileBloomTest, ZeroSwitchesItOffAndAnyOtherStrengthOn) {
  auto* bloom = MainCamera()->AddComponent<MobileBloom>();
  bloom->SetBloomValue(0.0f);
  EXPECT_FALSE(bloom->enabled());
  EXPECT_FALSE(PostEffects::bloom.enabled);
  // The component is disabled at this point, so setting a strength has to work on a disabled bloom
  // and switch it back on.
  bloom->SetBloomValue(0.25f);
  EXPECT_TRUE(bloom->enabled());
  EXPECT_TRUE(PostEffects::bloom.enabled);
  EXPECT_FLOAT_EQ(PostEffects::bloom.intensity, 0.25f);
  bloom->SetBloom(2.0f);
  EXPECT_FLOAT_EQ(bloom->BloomValue(), 2.0f);
  EXPECT_FLOAT_EQ(PostEffects::bloom.intensity, 2.0f);
  // Going away takes the bloom off the screen.
  engine::DestroyImmediate(bloom->gameObject());
  EXPECT_FALSE(PostEffects::bloom.enabled);
}

TEST_F(MobileBloomTest, TheTintIsDividedByItsLuminanceAndTheThresholdMadeLinear) {
  auto* bloom = MainCamera()->AddComponent<MobileBloom>();
  struct Case {
    Color tint;
    float luminance;
    Color expected;
  };
  const float half = MobileBloom::GammaToLinear(0.5f);  // 0.214
  // Red and green are 1, which stays 1 in linear space, so only blue is converted: 0.214 x 0.0722
  // + 0.9278 = 0.9433.
  const float blueHalf = half * 0.0722f + 0.2126f + 0.7152f;
  // Black has luminance 0 and cannot be divided by it, so it falls back to white. In the last case
  // alpha is divided too but not made linear: 0.5 / 0.9433 = 0.530.
  for (const Case& c : {Case{Color::white, 1.0f, Color::white}, Case{Color::black, 0.0f, Color(1, 1, 1, 1)},
                        Case{Color(1, 1, 0.5f, 0.5f), blueHalf, Color(1 / blueHalf, 1 / blueHalf, half / blueHalf, 0.5f / blueHalf)}}) {
    bloom->bloomColor = c.tint;
    bloom->Refresh();
    EXPECT_NEAR(bloom->l, c.luminance, 1e-4f);
    EXPECT_NEAR(bloom->color.r, c.expected.r, 1e-4f);
    EXPECT_NEAR(bloom->color.g, c.expected.g, 1e-4f);
    EXPECT_NEAR(bloom->color.b, c.expected.b, 1e-4f);
    EXPECT_NEAR(bloom->color.a, c.expected.a, 1e-4f);
    EXPECT_EQ(PostEffects::bloom.color, bloom->color);
  }
  EXPECT_NEAR(half, 0.2140f, 1e-4f);
  EXPECT_NEAR(bloom->threshold, 0.4480f, 1e-4f);  // 0.7 in gamma space
  EXPECT_FLOAT_EQ(PostEffects::bloom.threshold, bloom->threshold);

  // A material of its own gets the same values under the shader's names.
  bloom->material = engine::Material::Create("Hidden/MobileBloom");
  bloom->bloomColor = Color::white;
  // The material and tint were set as plain fields; this call passes them on.
  bloom->SetBloomValue(2.0f);
  EXPECT_FLOAT_EQ(bloom->material->GetFloat("_BlurAmount"), 1.0f);
  EXPECT_FLOAT_EQ(bloom->material->GetFloat("_Threshold"), bloom->threshold);
  // White normalises to 1 and is multiplied by the strength of 2, alpha included.
  EXPECT_EQ(bloom->material->GetColor("_BloomColor"), Color(2, 2, 2, 2));
}

TEST_F(MobileBloomTest, TheInstanceIsTheMainCamerasBloomCachedUntilItGoes) {
  EXPECT_EQ(MobileBloom::Instance(), nullptr);
  engine::GameObject* other = engine::GameObject::Create("Side Camera");
  other->AddComponent<engine::Camera>();
  other->AddComponent<MobileBloom>();
  EXPECT_EQ(MobileBloom::Instance(), nullptr) << "only the main camera's bloom counts";

  engine::GameObject* first = MainCamera();
  auto* bloom = first->AddComponent<MobileBloom>();
  EXPECT_EQ(MobileBloom::Instance(), bloom);
  // Without the tag a fresh lookup would find nothing, so getting the bloom back proves it was
  // remembered.
  first->SetTag("Untagged");
  EXPECT_EQ(MobileBloom::GetInstance(), bloom) << "cached";

  engine::DestroyImmediate(first);
  auto* next = MainCamera()->AddComponent<MobileBloom>();
  EXPECT_EQ(MobileBloom::Instance(), next);
}

}  // namespace
}  // namespace spacetd::test

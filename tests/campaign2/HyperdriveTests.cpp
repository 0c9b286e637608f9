// The warp effect: one progress value from normal space to full warp, the flash (and its event)
// where it crosses the flash point, and the view it shapes on the way.
#include "Campaign2Fixture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"

namespace spacetd::test {
namespace {

class HyperdriveTest : public Campaign2Test {
 protected:
  void SetUp() override {
    Campaign2Test::SetUp();
    engine::GameObject* rig = engine::GameObject::Create("Rig");
    engine::GameObject* camera = engine::GameObject::Create("Main Camera", rig);
    camera->SetTag("MainCamera");
    lens = camera->AddComponent<engine::Camera>();
    engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Sky");
    engine::GameObject* flashObject = engine::GameObject::Create("Flash");
    flash = flashObject->AddComponent<HyperFlash>();
    flash->flashImage = flashObject->AddComponent<engine::Image>();
    flashObject->SetActive(false);
    engine::GameObject* warp = engine::GameObject::Create("Warp");
    warp->SetActive(false);
    drive = warp->AddComponent<Hyperdrive>();
    drive->_flash = flash;
    warp->SetActive(true);
    Hyperdrive::OnHyperFlash.Subscribe([this](bool inHyper) { flashes.push_back(inHyper); }, this);
  }
  void TearDown() override {
    Hyperdrive::OnHyperFlash.UnsubscribeOwner(this);
    engine::RenderSettings::skybox = nullptr;
    Campaign2Test::TearDown();
  }
  float Exposure() const { return engine::RenderSettings::skybox->GetFloat("_Exposure"); }

  engine::Camera* lens = nullptr;
  HyperFlash* flash = nullptr;
  Hyperdrive* drive = nullptr;
  std::vector<bool> flashes;
};

TEST_F(HyperdriveTest, EnteringWidensTheViewThenFlashesAtHalfWayAndEndsInFullWarp) {
  drive->SetHyperdrive(true, false);
  Seconds(0.7);
  EXPECT_NEAR(lens->fieldOfView, 60 + 30 * 0.49f, 1.0f);  // p = 0.7 of the way to the flash: p^2 of 60..90
  EXPECT_TRUE(flashes.empty());
  Seconds(0.4);
  EXPECT_EQ(flashes, (std::vector<bool>{true}));
  EXPECT_FLOAT_EQ(lens->fieldOfView, 60);
  EXPECT_NEAR(Exposure(), 0.1f, 1e-4);
  EXPECT_GT(flash->Alpha(), 0);
  Seconds(1.2);
  EXPECT_FLOAT_EQ(drive->Progress(), 1);
  EXPECT_FALSE(flash->gameObject()->activeSelf());  // faded out in 0.3 s
  // Leaving: the flash comes on the way down, with the drive off.
  drive->SetHyperdrive(false, false);
  Seconds(2.2);
  EXPECT_EQ(flashes, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(drive->Progress(), 0);
  EXPECT_NEAR(Exposure(), 1, 1e-4);
}

TEST_F(HyperdriveTest, ASkippedEntryRaisesNoFlashAndTheSameStateDoesNothing) {
  drive->SetHyperdrive(true, true);
  Frames(1);
  EXPECT_FLOAT_EQ(drive->Progress(), 1);
  EXPECT_TRUE(flashes.empty());
  drive->InvokeFlash();
  EXPECT_EQ(flashes, (std::vector<bool>{true}));
  drive->SetHyperdrive(true, false);
  EXPECT_FALSE(drive->IsAnimating());
}

TEST_F(HyperdriveTest, LeavingBeforeTheFlashPointRaisesNoFlashOnTheWayBack) {
  drive->SetHyperdrive(true, false);
  Seconds(0.5);  // progress 0.25
  drive->SetHyperdrive(false, false);
  Seconds(1.0);
  EXPECT_TRUE(flashes.empty());
  EXPECT_FLOAT_EQ(drive->Progress(), 0);
}

TEST_F(Campaign2Test, TheShipLeavesTheScenesSpaceInWarpAndComesBackAtTheFlash) {
  LoadScene();
  EXPECT_FLOAT_EQ(Ship().transform()->position().y, -5000);
  EXPECT_FALSE(Campaign().environment->activeSelf());
  Campaign().butWarp();
  Seconds(2.1);
  // Back at the scene's place, from where the ship cruises forward in battle.
  EXPECT_NEAR(Ship().transform()->position().z, -1000, 25);
  EXPECT_GE(Ship().transform()->position().z, -1000);
  EXPECT_TRUE(Campaign().environment->activeSelf());
}

}  // namespace
}  // namespace spacetd::test

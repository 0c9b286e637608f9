// Turret spots on the starting ship: swapping turrets between spots (each keeps exactly one bot,
// guarding its new spot), the selection markers, and the drag offset that leaves the drop target
// where the spot was.
#include "Campaign2Fixture.h"
#include "campaign2/SmartBot.h"
#include "core/UpgradeTurret.h"
#include "platform/physics/Collider.h"

namespace spacetd::test {
namespace {

TEST_F(Campaign2Test, ATurretSwappedOntoAnEmptySpotTakesANewBotThere) {
  LoadScene();
  TurretSpot& full = *Module(1).listSpots[0];
  TurretSpot& empty = *Module(1).listSpots[1];
  empty.DestroyTurret();
  Frames(1);
  UpgradeTurret* turret = full.turret.Get();
  ASSERT_NE(turret, nullptr);
  full.SwapWith(empty);
  EXPECT_EQ(full.turret.Get(), nullptr);
  EXPECT_EQ(empty.turret.Get(), turret);
  EXPECT_EQ(turret->transform()->parent(), empty.transform());
  ASSERT_EQ(turret->GetComponents<SmartBot>().size(), 1u);
  EXPECT_EQ(turret->GetComponent<SmartBot>()->module.Get(), &Module(1));
  EXPECT_EQ(Module(1).GetCountTurrets(), 1);
}

TEST_F(Campaign2Test, SelectingASpotMarksItAndTurnsTheOthersSelectable) {
  LoadScene();
  TurretSpot& a = *Module(0).listSpots[0];
  TurretSpot& b = *Module(1).listSpots[0];
  ASSERT_TRUE(a.selectable && b.selectable);  // the turret mode shows every spot
  a.Select();
  EXPECT_TRUE(a.isSelected);
  b.Select();
  EXPECT_FALSE(a.isSelected);
  EXPECT_TRUE(a.selectable);
  EXPECT_TRUE(b.isSelected);
  b.Deselect();
  EXPECT_FALSE(a.isSelected || b.isSelected);
  EXPECT_TRUE(a.selectable && b.selectable);
  // In the colour mode no spot shows a marker, and a selection passes them by.
  Ship().ShowEditMode(EWidgetType::Palette);
  a.Select();
  EXPECT_FALSE(a.selectable);
}

TEST_F(Campaign2Test, ADraggedSpotKeepsItsDropTargetAtHome) {
  LoadScene();
  TurretSpot& spot = *Module(1).listSpots[0];
  engine::Vector3 home = spot.transform()->position();
  spot.SetOffset(home + engine::Vector3(0, 5, 0), false);
  EXPECT_NEAR(spot.transform()->position().y, home.y + 5, 1e-3);
  EXPECT_NEAR(spot.collider->center().y, -5, 1e-3);
  spot.ResetOffset();
  EXPECT_NEAR(spot.transform()->position().y, home.y, 1e-3);
  EXPECT_NEAR(spot.collider->center().y, 0, 1e-3);
  EXPECT_TRUE(spot.Interactable());
}

}  // namespace
}  // namespace spacetd::test

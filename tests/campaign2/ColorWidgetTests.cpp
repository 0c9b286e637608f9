// The ship's palette: edits show on the ship at once, only Apply makes them last, and every way
// of closing the palette brings the applied colours back.
#include "Campaign2Fixture.h"
#include "campaign2/ColorWidget.h"
#include "platform/ui/Slider.h"

namespace spacetd::test {
namespace {

class PaletteTest : public Campaign2Test {
 protected:
  void SetUp() override {
    Campaign2Test::SetUp();
    LoadScene();
  }
  static ColorWidget& Palette() { return *Campaign().colorWidget; }
  static engine::Color ShipMain() { return Module(0).moduleMaterial->GetColor("_MainColor"); }
};

TEST_F(PaletteTest, AnEditShowsAtOnceAndClosingRestoresTheAppliedColour) {
  engine::Color applied = Ship().appliedMainColor;
  Palette().Open();
  EXPECT_FALSE(Palette().ApplyUsable());  // the applied colours are the defaults
  Palette().SelectMain();
  EXPECT_FALSE(Palette().ApplyUsable());
  Palette().sliderH->SetValue(0.0f);  // red-ish
  EXPECT_TRUE(Palette().ApplyUsable());
  EXPECT_FALSE(ColorWidget::SameColor(ShipMain(), applied));
  Palette().Close();
  EXPECT_TRUE(ColorWidget::SameColor(ShipMain(), applied));
  // The next save stores the applied colour, not the one previewed.
  tavro::CampaignState state;
  Ship().OnSave(state);
  EXPECT_TRUE(ColorWidget::SameColor(state.modulesState->mainColor->GetColor(), applied));
}

TEST_F(PaletteTest, ApplyKeepsTheEditAndDefaultsBringTheStartingColoursBack) {
  Palette().Open();
  Palette().SelectSecondary();
  Palette().sliderV->SetValue(0.25f);
  engine::Color edited = Palette().colorSecondary;
  Palette().Apply();
  EXPECT_FALSE(Palette().IsShown());
  EXPECT_TRUE(ColorWidget::SameColor(Ship().appliedSecondaryColor, edited));
  // With custom colours applied, the apply button is usable as soon as a swatch is chosen.
  Palette().Open();
  Palette().SelectMain();
  EXPECT_TRUE(Palette().ApplyUsable());
  Palette().Defaults();
  Palette().Apply();
  EXPECT_TRUE(ColorWidget::SameColor(Ship().appliedSecondaryColor, Ship().defaultSecondaryColor));
  // Closing everything hides the palette the same way.
  Palette().Open();
  Campaign().CloseAll();
  EXPECT_FALSE(Palette().IsShown());
}

}  // namespace
}  // namespace spacetd::test

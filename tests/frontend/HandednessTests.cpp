// The layout components that follow the settings: handedness, the panel indent and the frame counter.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/ApplyLeftBorder.h"
#include "frontend/LeftRightPivot.h"
#include "frontend/LeftRightPosX.h"
#include "frontend/LeftRightScale.h"
#include "frontend/LeftRightTextAligment.h"
#include "frontend/SettingsFPS.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace spacetd::test {
namespace {

using engine::RectTransform;
using engine::Vector2;

// Checks that layout components read the saved settings when they start and adjust their own
// object to them. Each case clears the previous run, stores its settings, builds elements under a
// shared canvas, adds the component and steps the world once. That order matters: clearing also
// wipes the stored settings, and the components act on what is stored by the time of the step.
class HandednessTest : public FrontendTest {
 protected:
  // The settings a player saved in the settings window, read when the components start.
  static void Stored(bool lefthanded, bool indent, bool showFps = true) {
    engine::PlayerPrefs::SetInt("GraphicsQuality", 5);
    engine::PlayerPrefs::SetInt("Lefthanded", lefthanded ? 1 : 0);
    engine::PlayerPrefs::SetInt("ControlPanelIndent", indent ? 1 : 0);
    engine::PlayerPrefs::SetInt("ShowFPS", showFps ? 1 : 0);
  }

  // Creates the canvas on first use and hangs each element under it with the same anchors and
  // offsets. The four offsets all differ, so a component that changes the wrong edge shows up in
  // the comparison.
  RectTransform* Element(const std::string& name) {
    if (!canvas_) {
      engine::GameObject* root = engine::GameObject::Create("Canvas");
      root->AddComponent<engine::Canvas>();
      canvas_ = RectTransform::Of(root);
    }
    RectTransform* rect = RectTransform::Create(name, canvas_->gameObject());
    rect->SetAnchors({0, 0}, {0.5f, 1});
    rect->SetOffsetMin({10, 20});
    rect->SetOffsetMax({-30, -40});
    return rect;
  }

  // Points into the world, which a new run resets. A test that starts several runs must set it
  // back to null each time, or the next element would be attached to a canvas of the old world.
  RectTransform* canvas_ = nullptr;
};

TEST_F(HandednessTest, TheControlPanelIndentMovesTheEdgeOfTheHandInUse) {
  struct Case {
    bool lefthanded, indent;
    Vector2 offsetMin, offsetMax;
  };
  // The indent replaces the horizontal offset and does not add to it: the left edge goes from 10
  // to 50, not 60, and the right edge from -30 to -50. The opposite edge and the vertical offsets
  // stay as they were, and without the indent nothing moves.
  for (Case c : {Case{true, true, {50, 20}, {-30, -40}}, Case{false, true, {10, 20}, {-50, -40}},
                 Case{true, false, {10, 20}, {-30, -40}}, Case{false, false, {10, 20}, {-30, -40}}}) {
    SCOPED_TRACE(std::string(c.lefthanded ? "left" : "right") + (c.indent ? " with indent" : ""));
    NewRun();
    canvas_ = nullptr;
    Stored(c.lefthanded, c.indent);
    RectTransform* panel = Element("Panel");
    panel->gameObject()->AddComponent<ApplyLeftBorder>();
    engine::World::StepFixed();
    EXPECT_EQ(panel->offsetMin(), c.offsetMin);
    EXPECT_EQ(panel->offsetMax(), c.offsetMax);
  }
}

TEST_F(HandednessTest, TheRightHandGetsTheMirroredLayoutAndTheLeftHandKeepsTheDesignedOne) {
  for (bool lefthanded : {true, false}) {
    SCOPED_TRACE(lefthanded ? "left" : "right");
    NewRun();
    canvas_ = nullptr;
    Stored(lefthanded, false);
    RectTransform* pivot = Element("Pivot");
    auto* pivots = pivot->gameObject()->AddComponent<LeftRightPivot>();
    pivots->leftPivot = {0, 0.5f};
    pivots->rightPivot = {1, 0.5f};
    RectTransform* moved = Element("Moved");
    moved->SetAnchoredPosition({-80, 15});
    // Only x is replaced for the right hand, so (-80, 15) becomes (80, 15); for the left hand the
    // position set above stays.
    moved->gameObject()->AddComponent<LeftRightPosX>()->xRight = 80;
    RectTransform* mirrored = Element("Mirrored");
    mirrored->gameObject()->AddComponent<LeftRightScale>();
    RectTransform* label = Element("Label");
    auto* text = label->gameObject()->AddComponent<engine::Text>();
    label->gameObject()->AddComponent<LeftRightTextAligment>();
    engine::World::StepFixed();

    EXPECT_EQ(pivot->pivot(), lefthanded ? Vector2(0, 0.5f) : Vector2(1, 0.5f));
    EXPECT_EQ(moved->anchoredPosition(), lefthanded ? Vector2(-80, 15) : Vector2(80, 15));
    // Mirroring is a negative horizontal scale, so the right hand sees the element flipped and the
    // left hand sees it at its normal scale of 1.
    EXPECT_FLOAT_EQ(mirrored->transform()->localScale().x, lefthanded ? 1.0f : -1.0f);
    EXPECT_EQ(text->alignment, lefthanded ? engine::ETextAnchor::MiddleLeft : engine::ETextAnchor::MiddleRight);
  }
}

TEST_F(HandednessTest, TheFrameCounterShowsOnlyWhenAskedFor) {
  for (bool show : {true, false}) {
    NewRun();
    Stored(true, false, show);
    engine::GameObject* counter = engine::GameObject::Create("FPS");
    // The component switches its own object on or off, so the object's own active flag is checked
    // after the step. No canvas is needed for that.
    counter->AddComponent<SettingsFPS>();
    engine::World::StepFixed();
    EXPECT_EQ(counter->activeSelf(), show);
  }
}

}  // namespace
}  // namespace spacetd::test

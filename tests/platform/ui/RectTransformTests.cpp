// Rect transforms: anchors, pivots, offsets, the canvas scale, and moving through the Transform.
#include "UIFixture.h"
#include "platform/ui/UIRaycaster.h"

namespace uitest {

// The tests set anchors, pivot, size and position on a rect and compare the screen rectangle that
// results, and also go the other way, from a moved transform or a screen point back to local
// values. Most children hang below Parent, whose known place lets each expected number be worked
// out by hand. GetWorldRect is read right after the setters, whereas the tests that read a
// transform position after changing the rect call Canvas::ForceUpdateCanvases first. The screen
// taken for granted is 800 x 600, with its centre at (400, 300).
class RectTransformTest : public UITestBase {
 protected:
  // A 400 x 300 parent whose lower-left corner is at screen (100, 100).
  RectTransform* Parent() { return Place(RectTransform::Create("Parent", root()), {100, 100, 400, 300}); }
};

struct PlacementCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot;
  Vector2 anchoredPosition, sizeDelta;
  Rect expected;  // screen pixels
};

class PlacementCases : public RectTransformTest, public ::testing::WithParamInterface<PlacementCase> {};

// The anchor point plus the anchored position gives the pivot, and the size spreads around it.
// CentredOnTheParent: the anchor is at (300, 250), the pivot at (310, 270), and taking off half of
// 100 x 50 gives (260, 245). Where the anchors are apart, sizeDelta is added to the distance
// between them: 400 - 20 = 380.
TEST_P(PlacementCases, WorldRect) {
  const PlacementCase& c = GetParam();
  RectTransform* rect = RectTransform::Create("Child", Parent()->gameObject());
  rect->SetAnchors(c.anchorMin, c.anchorMax);
  rect->SetPivot(c.pivot);
  rect->SetSizeDelta(c.sizeDelta);
  rect->SetAnchoredPosition(c.anchoredPosition);
  EXPECT_EQ(rect->GetWorldRect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    RectTransform, PlacementCases,
    ::testing::Values(
        PlacementCase{"CentredOnTheParent", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {260, 245, 100, 50}},
        PlacementCase{"PivotAtTheCorner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {100, 50}, {310, 270, 100, 50}},
        PlacementCase{"PinnedToTheTopRight", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {445, 345, 50, 50}},
        PlacementCase{"StretchedBothWays", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 120, 380, 260}},
        PlacementCase{"StretchedAcrossOnly", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -10}, {-20, 40}, {110, 220, 380, 40}}),
    [](const auto& info) { return info.param.name; });

// Offsets run from the anchors to the rect's corners, so an inset at the upper right is negative.
// The width is 400 - 10 - 30 = 360 and the height 300 - 20 - 40 = 240.
TEST_F(RectTransformTest, OffsetsInsetStretchedCorners) {
  RectTransform* rect = RectTransform::Create("Child", Parent()->gameObject());
  rect->Stretch({10, 20}, {-30, -40});
  EXPECT_EQ(rect->GetWorldRect(), (Rect{110, 120, 360, 240}));
  EXPECT_EQ(rect->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(rect->offsetMax(), Vector2(-30, -40));
  rect->SetOffsetMax({0, 0});
  EXPECT_EQ(rect->GetWorldRect(), (Rect{110, 120, 390, 280}));
  // Resizing the parent keeps the insets.
  rect->parentRect()->SetSizeDelta({200, 100});
  // The parent keeps its lower-left corner when resized, so the rect starts at the same place and
  // measures 200 - 10 = 190 by 100 - 20 = 80.
  EXPECT_EQ(rect->GetWorldRect(), (Rect{110, 120, 190, 80}));
}

// Each call settles one axis and must leave the other alone. The parent's top is at 400, so y is
// 400 - 10 - 30 = 360, and x is 100 + 5 = 105.
TEST_F(RectTransformTest, EdgeInsetPinsToOneSide) {
  RectTransform* rect = RectTransform::Create("Child", Parent()->gameObject());
  rect->SetInsetAndSizeFromParentEdge(EEdge::Top, 10, 30);
  rect->SetInsetAndSizeFromParentEdge(EEdge::Left, 5, 60);
  EXPECT_EQ(rect->GetWorldRect(), (Rect{105, 360, 60, 30}));
}

struct ScalerCase {
  const char* name;
  int width, height;
  EScreenMatchMode mode;
  float match;
  float scale;
};

class ScalerCases : public RectTransformTest, public ::testing::WithParamInterface<ScalerCase> {};

// The scale comes from two ratios, screen width over 800 and screen height over 600. Match picks
// between them, 0 for width and 1 for height. For 1600 x 900 they are 2 and 1.5: Expand takes the
// smaller, so the whole design fits, and Shrink the larger.
TEST_P(ScalerCases, LayoutDesignedAt800x600) {
  const ScalerCase& c = GetParam();
  Screen::width = c.width;
  Screen::height = c.height;
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->uiScaleMode = EScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {800, 600};
  scaler->screenMatchMode = c.mode;
  scaler->matchWidthOrHeight = c.match;
  // No frame runs after the screen and scaler are changed, so the scale must already follow them
  // when it is asked for.
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
  // A centred 100 x 50 element scales about the screen's centre.
  RectTransform* box = RectTransform::Create("Box", root());
  box->SetSizeDelta({100, 50});
  Rect r = box->GetWorldRect();
  EXPECT_NEAR(r.width, 100 * c.scale, 1e-3f);
  EXPECT_NEAR(r.height, 50 * c.scale, 1e-3f);
  EXPECT_NEAR(r.center().x, c.width / 2.0f, 1e-3f);
  EXPECT_NEAR(r.center().y, c.height / 2.0f, 1e-3f);
  // A stretched panel still covers exactly the screen.
  RectTransform* panel = RectTransform::Create("Panel", root());
  panel->Stretch();
  Rect p = panel->GetWorldRect();
  EXPECT_NEAR(p.width, static_cast<float>(c.width), 1e-2f);
  EXPECT_NEAR(p.height, static_cast<float>(c.height), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(RectTransform, ScalerCases,
                         ::testing::Values(ScalerCase{"SameScreen", 800, 600, EScreenMatchMode::MatchWidthOrHeight, 0, 1},
                                           ScalerCase{"TwiceAsLarge", 1600, 1200, EScreenMatchMode::MatchWidthOrHeight, 0, 2},
                                           ScalerCase{"WideFollowsWidth", 1600, 600, EScreenMatchMode::MatchWidthOrHeight, 0, 2},
                                           ScalerCase{"WideFollowsHeight", 1600, 600, EScreenMatchMode::MatchWidthOrHeight, 1, 1},
                                           // Halfway between 2 and 1, geometrically.
                                           ScalerCase{"WideHalfway", 1600, 600, EScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.41421356f},
                                           ScalerCase{"Expand", 1600, 900, EScreenMatchMode::Expand, 0, 1.5f},
                                           ScalerCase{"Shrink", 1600, 900, EScreenMatchMode::Shrink, 0, 2}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RectTransformTest, MovingTheTransformMovesTheElement) {
  RectTransform* rect = RectTransform::Create("Cursor", root());
  // Under a root canvas, world positions are screen pixels.
  rect->transform()->SetPosition({500, 400, 0});
  // The element is anchored at the screen's centre, so 500 - 400 and 400 - 300 remain as its
  // anchored position.
  EXPECT_EQ(rect->anchoredPosition(), Vector2(100, 100));
  EXPECT_EQ(rect->GetWorldRect().center(), Vector2(500, 400));
  rect->SetAnchoredPosition({-10, 0});
  // Now the other way round: the new anchored position has to reach the transform, 400 - 10 = 390,
  // and this call does it without a frame.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(rect->transform()->position(), Vector3(390, 300, 0));
}

// The child hangs on the parent's upper-right corner, which moves from (500, 400) to (300, 200).
// Its anchored position stays as it was, so its centre follows to (280, 180), and the transform
// must agree with the rect.
TEST_F(RectTransformTest, ParentResizeKeepsTheAnchoredPosition) {
  RectTransform* parent = Parent();
  RectTransform* rect = RectTransform::Create("Child", parent->gameObject());
  rect->SetAnchors({1, 1}, {1, 1});
  rect->SetAnchoredPosition({-20, -20});
  parent->SetSizeDelta({200, 100});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(rect->anchoredPosition(), Vector2(-20, -20));
  EXPECT_EQ(rect->GetWorldRect().center(), Vector2(280, 180));
  EXPECT_EQ(rect->transform()->position(), Vector3(280, 180, 0));
}

TEST_F(RectTransformTest, RotationAndMirroringShapeTheHitArea) {
  Image* bar = UIFactory::CreateImage(root(), "Bar", {200, 20});  // centred at (400, 300)
  // Lying flat the bar covers x 300 to 500 and y 290 to 310. Turned by 90 degrees it covers x 390
  // to 410 and y 200 to 400, so the two test points change places.
  EXPECT_TRUE(UIRaycaster::Raycast({480, 300}).isValid());
  EXPECT_FALSE(UIRaycaster::Raycast({400, 380}).isValid());
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(UIRaycaster::Raycast({480, 300}).isValid());
  EXPECT_TRUE(UIRaycaster::Raycast({400, 380}).isValid());
  Rect turned = bar->rectTransform()->GetWorldRect();
  // The sine and cosine of a right angle are not exact in floating point, so the turned size is
  // compared with a tolerance.
  EXPECT_NEAR(turned.width, 20, 1e-3f);
  EXPECT_NEAR(turned.height, 200, 1e-3f);

  bar->transform()->SetLocalEulerAngles({0, 0, 0});
  bar->rectTransform()->SetPivot({0, 0.5f});  // grows right from (400, 300)
  // From its new pivot the bar would cover x 400 to 600; the negative scale folds it over to 200
  // to 400. It must still be hit there, although its corners now run the other way round.
  bar->transform()->SetLocalScale({-1, 1, 1});
  EXPECT_TRUE(UIRaycaster::Raycast({350, 300}).isValid());
  EXPECT_FALSE(UIRaycaster::Raycast({450, 300}).isValid());
  Vector3 corners[4];
  bar->rectTransform()->GetWorldCorners(corners);
  // Corners keep their index through the mirroring, so corner 0 now lies to the right of corner 2.
  EXPECT_EQ(corners[0], Vector3(400, 290, 0));  // the mirrored bottom-left corner
  EXPECT_EQ(corners[2], Vector3(200, 310, 0));
}

TEST_F(RectTransformTest, ScreenPointsToLocalAndBack) {
  RectTransform* rect = Parent();
  Vector2 local;
  ASSERT_TRUE(rect->ScreenToLocal({150, 130}, local));
  // Local points count from the pivot, which here is the parent's lower-left corner at (100, 100).
  EXPECT_EQ(local, Vector2(50, 30));
  EXPECT_EQ(rect->LocalToScreen(local), Vector2(150, 130));
  rect->transform()->SetLocalScale({1, 0, 1});
  // A zero scale cannot be undone, so there is no local point to return. Callers must check the
  // result before using local.
  EXPECT_FALSE(rect->ScreenToLocal({150, 130}, local));
  EXPECT_TRUE(rect->IsSquashed());
}

// The copy goes under the same parent as the original, so an equal world rectangle means that the
// whole placement was copied.
TEST_F(RectTransformTest, CopiesKeepTheirPlacement) {
  RectTransform* rect = Place(RectTransform::Create("Row", root()), {10, 20, 30, 40});
  GameObject* copy = Instantiate(rect->gameObject(), &root()->transform());
  EXPECT_EQ(copy->GetComponent<RectTransform>()->GetWorldRect(), (Rect{10, 20, 30, 40}));
}

}  // namespace uitest

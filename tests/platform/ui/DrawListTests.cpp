// The drawing list: order across canvases and within the tree, group alpha, fills and sprites.
#include <functional>

#include "UIFixture.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIDrawList.h"

namespace uitest {

// Each test builds a small tree of canvases and images, calls UIDrawList::Build and checks the
// flat list of quads that comes out. Sources turns a list into names, which is how the order tests
// compare whole lists, while the other tests pick one element's entries with ItemsOf and read its
// corners, uv, border, colour or fill. A list shows the tree as it stood when it was built, so
// every change to the tree is followed by a new Build. The alpha and fill rules run as tables of
// cases.
class DrawListTest : public UITestBase {
 protected:
  static std::vector<std::string> Sources(const UIDrawList& list) {
    std::vector<std::string> out;
    // An item without a source becomes "?", so a wrong list fails the comparison with readable
    // names instead of reading a null pointer.
    for (const UIDrawItem& item : list.items) out.push_back(item.source ? item.source->name : "?");
    return out;
  }
};

// Creation order is out of step with the expected order on purpose: the canvas of order 1 is made
// first, yet must come last. Within a canvas an element comes before its children, and a whole
// branch before the next sibling, which gives Panel, A, B, C.
TEST_F(DrawListTest, CanvasesBySortingOrderThenTreeOrder) {
  Canvas* top = UIFactory::CreateCanvas("TopCanvas", 1);
  Canvas* under = UIFactory::CreateCanvas("UnderCanvas", -1);
  BoxIn(top->gameObject(), "Top", {0, 0, 10, 10});
  Image* panel = Box("Panel", {0, 0, 100, 100});
  Box("A", {0, 0, 10, 10}, panel->gameObject());
  Box("B", {0, 0, 10, 10}, panel->gameObject());
  Box("C", {0, 0, 10, 10});
  BoxIn(under->gameObject(), "Under", {0, 0, 10, 10});
  UIDrawList list = UIDrawList::Build();
  EXPECT_EQ(Sources(list), (std::vector<std::string>{"Under", "Panel", "A", "B", "C", "Top"}));
  EXPECT_EQ(list.items.front().sortingOrder, -1);
  // Moving Panel to the end must carry its branch along, so A and B now follow it after C.
  panel->transform()->SetAsLastSibling();
  EXPECT_EQ(Sources(UIDrawList::Build()), (std::vector<std::string>{"Under", "C", "Panel", "A", "B", "Top"}));
}

// The ways of hiding differ in reach. A zero scale, an inactive object or a disabled nested canvas
// takes the whole branch away, while disabling just the Image removes only that element's own
// quad.
TEST_F(DrawListTest, HiddenElementsAndTheirChildrenDrawNothing) {
  Image* panel = Box("Panel", {0, 0, 100, 100});
  Box("Child", {0, 0, 10, 10}, panel->gameObject());
  Box("Other", {0, 0, 10, 10});
  // A zero on one axis is enough, as the element then covers no area.
  panel->transform()->SetLocalScale({0, 1, 1});
  EXPECT_EQ(Sources(UIDrawList::Build()), std::vector<std::string>{"Other"});
  panel->transform()->SetLocalScale({1, 1, 1});
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(Sources(UIDrawList::Build()), std::vector<std::string>{"Other"});
  panel->gameObject()->SetActive(true);
  panel->SetEnabled(false);
  EXPECT_EQ(Sources(UIDrawList::Build()), (std::vector<std::string>{"Child", "Other"}));
  // A nested canvas switched off hides its branch, though its objects stay active.
  Canvas* nested = panel->gameObject()->AddComponent<Canvas>();
  nested->SetEnabled(false);
  EXPECT_EQ(Sources(UIDrawList::Build()), std::vector<std::string>{"Other"});
  nested->SetEnabled(true);
  EXPECT_EQ(Sources(UIDrawList::Build()), (std::vector<std::string>{"Child", "Other"}));
}

struct AlphaCase {
  const char* name;
  float outer, inner;
  bool innerIgnoresParents;
  float imageAlpha;
  float expected;  // below zero: not drawn
};

class AlphaCases : public DrawListTest, public ::testing::WithParamInterface<AlphaCase> {};

// The drawn alpha is the product of the groups on the way down and the image's own alpha: Nested
// gives 0.5 x 0.5 x 1 = 0.25. IgnoringParents leaves out the outer 0 and keeps 0.8.
TEST_P(AlphaCases, GroupsMultiplyDown) {
  const AlphaCase& c = GetParam();
  Image* outer = Box("Outer", {0, 0, 100, 100});
  outer->gameObject()->AddComponent<CanvasGroup>()->alpha = c.outer;
  Image* inner = Box("Inner", {0, 0, 50, 50}, outer->gameObject());
  auto* group = inner->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = c.inner;
  group->ignoreParentGroups = c.innerIgnoresParents;
  inner->color = Color::red.WithAlpha(c.imageAlpha);
  UIDrawList list = UIDrawList::Build();
  auto items = list.ItemsOf(inner->gameObject());
  // FadedOut multiplies to 0, and such an element must leave no item at all rather than one with
  // zero alpha.
  if (c.expected < 0) {
    EXPECT_TRUE(items.empty());
    return;
  }
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0]->quad.color.a, c.expected);
  // Red stays at 1, so the fade goes into alpha alone and is not multiplied into the colour.
  EXPECT_FLOAT_EQ(items[0]->quad.color.r, 1);
}

INSTANTIATE_TEST_SUITE_P(DrawList, AlphaCases,
                         ::testing::Values(AlphaCase{"Outer", 0.5f, 1, false, 1, 0.5f}, AlphaCase{"Nested", 0.5f, 0.5f, false, 1, 0.25f},
                                           AlphaCase{"WithImageAlpha", 0.5f, 1, false, 0.5f, 0.25f},
                                           AlphaCase{"IgnoringParents", 0, 0.8f, true, 1, 0.8f},
                                           AlphaCase{"FadedOut", 0, 1, false, 1, -1}),
                         [](const auto& info) { return info.param.name; });

struct FillCase {
  const char* name;
  EFillMethod method;
  int origin;
  float amount;
  Rect corners;  // screen rectangle drawn (empty: nothing drawn)
  Rect uv;
  // True when the quad has already been cut to its filled part. The radial case expects false with
  // the full rectangle, and only the amount is passed on.
  bool applied;
};

class FillCases : public DrawListTest, public ::testing::WithParamInterface<FillCase> {};

// Corners and uv must shrink together, or the picture would be squeezed instead of cut. FromRight
// keeps 200 x 0.25 = 50 pixels, starting at 300 - 50 = 250, with uv starting at 1 - 0.25 = 0.75.
TEST_P(FillCases, FilledImage) {
  const FillCase& c = GetParam();
  Image* bar = Box("Bar", {100, 100, 200, 20});
  bar->type = EImageType::Filled;
  bar->fillMethod = c.method;
  bar->fillOrigin = c.origin;
  bar->SetFillAmount(c.amount);
  UIDrawList list = UIDrawList::Build();
  auto items = list.ItemsOf(bar->gameObject());
  if (c.corners.width == 0) {
    EXPECT_TRUE(items.empty());
    return;
  }
  ASSERT_EQ(items.size(), 1u);
  const UIQuad& q = items[0]->quad;
  // Corners 0 and 2 are opposite each other, so they are enough to rebuild an unrotated rectangle.
  EXPECT_EQ(Rect::MinMaxRect(q.corners[0].x, q.corners[0].y, q.corners[2].x, q.corners[2].y), c.corners);
  EXPECT_EQ(q.uv, c.uv);
  EXPECT_EQ(q.fillApplied, c.applied);
  EXPECT_FLOAT_EQ(q.fillAmount, Mathf::Clamp01(c.amount));
}

INSTANTIATE_TEST_SUITE_P(
    DrawList, FillCases,
    ::testing::Values(FillCase{"FromLeft", EFillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 20}, {0, 0, 0.25f, 1}, true},
                      FillCase{"FromRight", EFillMethod::Horizontal, 1, 0.25f, {250, 100, 50, 20}, {0.75f, 0, 0.25f, 1}, true},
                      FillCase{"FromTop", EFillMethod::Vertical, 1, 0.5f, {100, 110, 200, 10}, {0, 0.5f, 1, 0.5f}, true},
                      FillCase{"ClampedAboveOne", EFillMethod::Horizontal, 0, 1.5f, {100, 100, 200, 20}, {0, 0, 1, 1}, true},
                      FillCase{"RadialLeftToTheBackend", EFillMethod::Radial360, 2, 0.3f, {100, 100, 200, 20}, {0, 0, 1, 1}, false},
                      FillCase{"Empty", EFillMethod::Horizontal, 0, 0, {}, {}, false}),
    [](const auto& info) { return info.param.name; });

// Borders are given in sprite pixels. On screen they grow with the canvas scale, 8 x 2 = 16 and 4
// x 2 = 8. In the texture they are a share of the sprite's uv area: 8 / 64 x 0.5 = 0.0625 and 4 /
// 64 x 0.5 = 0.03125.
TEST_F(DrawListTest, SlicedSpriteBordersInPixelsAndTextureUnits) {
  Sprites::Register("frame", {"atlas", {0, 0, 0.5f, 0.5f}, {64, 64}, {8, 4, 8, 4}});
  canvas->GetComponent<CanvasScaler>()->scaleFactor = 2;
  Image* frame = Box("Frame", {10, 10, 100, 40});
  frame->sprite = "frame";
  frame->type = EImageType::Sliced;
  UIDrawList list = UIDrawList::Build();
  auto items = list.ItemsOf(frame->gameObject());
  ASSERT_EQ(items.size(), 1u);
  const UIQuad& q = items[0]->quad;
  EXPECT_EQ(q.texture, "atlas");
  EXPECT_EQ(q.uv, (Rect{0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(q.border, Vector4(16, 8, 16, 8));
  EXPECT_EQ(q.uvBorder, Vector4(0.0625f, 0.03125f, 0.0625f, 0.03125f));
  // The scale applies to position and size alike: (10 + 100) x 2 = 220 and (10 + 40) x 2 = 100.
  EXPECT_EQ(q.corners[2], Vector2(220, 100));
}

TEST_F(DrawListTest, NativeSizeAndPreservedAspect) {
  Sprites::Register("ship", {"", {0, 0, 1, 1}, {100, 50}, {}});
  Image* icon = Box("Icon", {0, 0, 10, 10});
  icon->sprite = "ship";
  icon->SetNativeSize();
  EXPECT_EQ(icon->rectTransform()->rect().size(), Vector2(100, 50));
  EXPECT_FLOAT_EQ(icon->preferredWidth(), 100);

  // The box is now square but the sprite is 2:1, so the width of 100 decides and the drawn height
  // drops to 50.
  icon->rectTransform()->SetSizeDelta({100, 100});
  icon->preserveAspect = true;
  UIDrawList list = UIDrawList::Build();
  const UIQuad& q = list.ItemsOf(icon->gameObject())[0]->quad;
  EXPECT_EQ(q.texture, "ship");
  EXPECT_EQ(Rect::MinMaxRect(q.corners[0].x, q.corners[0].y, q.corners[2].x, q.corners[2].y), (Rect{0, 0, 100, 50}));
}

TEST_F(DrawListTest, HoverTintMultipliesTheImageColour) {
  Button* play = MakeButton("Play", {100, 100, 200, 50}, nullptr);
  // Without a fade the tint is complete after a single frame; otherwise the colours below would be
  // caught halfway.
  play->colors.fadeDuration = 0;
  play->colors.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
  play->image()->color = {1, 0.8f, 0.6f, 1};
  InputInjector::MouseMove({200, 125});
  Frame();
  EXPECT_EQ(play->currentSelectionState(), ESelectionState::Highlighted);
  UIDrawList list = UIDrawList::Build();
  const UIQuad& q = list.ItemsOf(play->gameObject())[0]->quad;
  // The tint is multiplied per channel: 0.8 x 0.5 = 0.4 for green and 0.6 x 0.5 = 0.3 for blue.
  EXPECT_FLOAT_EQ(q.color.g, 0.4f);
  EXPECT_FLOAT_EQ(q.color.b, 0.3f);
  // The image keeps its own colour; the tint lives beside it.
  EXPECT_EQ(play->image()->color, (Color{1, 0.8f, 0.6f, 1}));
}

TEST_F(DrawListTest, CrossFadeAlphaRunsOnRealTime) {
  Image* flash = Box("Flash", {0, 0, 10, 10});
  Time::SetTimeScale(0);
  flash->CrossFadeAlpha(0, 0.5f, true);
  World::RunFor(0.25, 0.05);
  // Half of the 0.5 seconds has passed, so alpha is near 0.5. One step of 0.05 changes it by 0.1,
  // so the tolerance of 0.06 fails a fade that is a full step off.
  EXPECT_NEAR(flash->canvasColor().a, 0.5f, 0.06f);
  World::RunFor(0.5, 0.05);
  EXPECT_TRUE(UIDrawList::Build().ItemsOf(flash->gameObject()).empty());
  // The time scale is static and outlives this test. The checks above are all EXPECT, so this line
  // is reached even when one of them fails.
  Time::SetTimeScale(1);
}

}  // namespace uitest

// Layout groups and size fitters: spacing, padding, grids, skipped children, relayout on change.
#include <functional>

#include "UIFixture.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace uitest {

// The tests build a layout group with a few children, change its settings or its children, let the
// layout run and measure where the children ended up. MakeGroup and Child create the tree, and
// TopLeftInGroup turns two world rectangles into a place inside the group, which is what the
// expected numbers are written in. Layout runs during Frame, or at once through LayoutRebuilder,
// so positions are read only after one of these. Rows and grids are tables of cases, while
// columns, text and fitters have tests of their own.
class LayoutTest : public UITestBase {
 protected:
  // A 300 x 100 group at screen (100, 100); children report their place from the group's
  // top-left corner, x right and y down.
  template <class Group>
  Group* MakeGroup(Vector2 size = {300, 100}) {
    RectTransform* rect = Place(RectTransform::Create("Group", root()), {100, 100, size.x, size.y});
    return rect->gameObject()->AddComponent<Group>();
  }
  RectTransform* Child(GameObject* group, const std::string& name, Vector2 size) {
    Image* image = UIFactory::CreateImage(group, name, size);
    return image->rectTransform();
  }
  static Vector2 TopLeftInGroup(const RectTransform* child, const RectTransform* group) {
    Rect g = group->GetWorldRect();
    Rect c = child->GetWorldRect();
    // Screen y grows upwards, so the distance down is taken from the two top edges: a group top at
    // 200 and a child top at 195 give 5.
    return {c.xMin() - g.xMin(), g.yMax() - c.yMax()};
  }
};

// [SECTION] Rows

using Kids = std::vector<RectTransform*>;

struct RowCase {
  const char* name;
  std::function<void(HorizontalLayoutGroup&, Kids&)> change;
  std::vector<float> lefts;  // left edge of each child (NaN: not placed)
};

class RowCases : public LayoutTest, public ::testing::WithParamInterface<RowCase> {};

// Each left edge is the one before plus that child's width and the spacing: 10, then 10 + 50 + 4 =
// 64, then 64 + 60 + 4 = 128. Reversed starts with the 70 wide child: 10, 10 + 70 + 4 = 84, 84 +
// 60 + 4 = 148. A skipped child gives up both its width and its gap, whereas a squashed one keeps
// them.
TEST_P(RowCases, ChildrenSitSideBySide) {
  auto* group = MakeGroup<HorizontalLayoutGroup>();
  group->padding = {10, 0, 5, 0};
  group->spacing = 4;
  // Expansion is switched off so that spare width does not move the children; the one case about
  // it switches it on again.
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  std::vector<RectTransform*> children;
  for (float width : {50.0f, 60.0f, 70.0f}) children.push_back(Child(group->gameObject(), "C" + std::to_string(children.size()), {width, 20}));
  // The change runs once all three children exist, since cases pick them by index, and before the
  // frame that lays them out.
  GetParam().change(*group, children);
  Frame();
  for (size_t i = 0; i < children.size(); ++i) {
    // NaN compares unequal even to itself, so the marker has to be found with isnan and the child
    // passed over.
    if (std::isnan(GetParam().lefts[i])) continue;
    Vector2 at = TopLeftInGroup(children[i], group->rectTransform());
    EXPECT_FLOAT_EQ(at.x, GetParam().lefts[i]) << "child " << i;
    // The cases all keep to the upper edge, so y is the top padding of 5 throughout.
    EXPECT_FLOAT_EQ(at.y, 5.0f) << "child " << i;
  }
}

// Stands above the table because its value is read when the cases are built.
const float kGone = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Layout, RowCases,
    ::testing::Values(
        RowCase{"PaddingAndSpacing", [](HorizontalLayoutGroup&, Kids&) {}, {10, 64, 128}},
        RowCase{"InactiveChildIsSkipped", [](HorizontalLayoutGroup&, Kids& c) { c[1]->gameObject()->SetActive(false); }, {10, kGone, 64}},
        RowCase{"SquashedChildKeepsItsPlace", [](HorizontalLayoutGroup&, Kids& c) { c[1]->transform()->SetLocalScale({0, 1, 1}); }, {10, kGone, 128}},
        RowCase{"IgnoredChildIsSkipped", [](HorizontalLayoutGroup&, Kids& c) { c[0]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true; },
                {kGone, 10, 74}},
        RowCase{"Reversed", [](HorizontalLayoutGroup& g, Kids&) { g.reverseArrangement = true; }, {148, 84, 10}},
        // 300 wide, the row needs 198 with padding and spacing: half the 102 left goes before it.
        RowCase{"CentredRow", [](HorizontalLayoutGroup& g, Kids&) { g.childAlignment = ETextAnchor::UpperCenter; }, {61, 115, 179}},
        // Expanded cells share the 102 px, 34 each; children sit at their cells' starts.
        RowCase{"ForceExpandSpreadsTheCells", [](HorizontalLayoutGroup& g, Kids&) { g.childForceExpandWidth = true; }, {10, 98, 196}}),
    [](const auto& info) { return info.param.name; });

// The test never asks for a rebuild: adding, toggling, resizing and destroying a child must each
// be picked up by the next frame. Spacing is left alone, so B's left edge is simply the width A
// takes up: 40, 0, 70 and 0 again.
TEST_F(LayoutTest, RowFollowsChildrenAddedRemovedAndToggled) {
  auto* group = MakeGroup<HorizontalLayoutGroup>();
  group->childForceExpandWidth = false;
  RectTransform* a = Child(group->gameObject(), "A", {40, 20});
  Frame();
  RectTransform* b = Child(group->gameObject(), "B", {40, 20});
  Frame();
  EXPECT_FLOAT_EQ(TopLeftInGroup(b, group->rectTransform()).x, 40);
  a->gameObject()->SetActive(false);
  Frame();
  EXPECT_FLOAT_EQ(TopLeftInGroup(b, group->rectTransform()).x, 0);
  a->gameObject()->SetActive(true);
  a->SetSizeDelta({70, 20});
  Frame();
  EXPECT_FLOAT_EQ(TopLeftInGroup(b, group->rectTransform()).x, 70);
  DestroyImmediate(a->gameObject());
  Frame();
  EXPECT_FLOAT_EQ(TopLeftInGroup(b, group->rectTransform()).x, 0);
}

TEST_F(LayoutTest, ColumnSizesChildrenFromTheirLayoutElements) {
  auto* group = MakeGroup<VerticalLayoutGroup>({100, 300});
  group->spacing = 10;
  // With the group in control of both sizes, the 10 x 10 given to the rows below is overwritten.
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandHeight = false;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    RectTransform* row = Child(group->gameObject(), "Row" + std::to_string(i), {10, 10});
    auto* element = row->gameObject()->AddComponent<LayoutElement>();
    element->SetPreferredHeight(50);
    // Only the last row is flexible, so it alone takes the spare height: 300 - 3 x 50 - 2 x 10 =
    // 130 on top of its preferred 50, which makes 180.
    if (i == 2) element->SetFlexibleHeight(1);
    rows.push_back(row);
  }
  Frame();
  EXPECT_FLOAT_EQ(rows[0]->rect().height, 50);
  EXPECT_FLOAT_EQ(rows[1]->rect().height, 50);
  EXPECT_FLOAT_EQ(rows[2]->rect().height, 300 - 50 - 50 - 20);
  // Two rows of 50 and two gaps of 10 lie above the third row.
  EXPECT_FLOAT_EQ(TopLeftInGroup(rows[2], group->rectTransform()).y, 120);
  // Controlled widths stretch across (force expand is on for widths).
  EXPECT_FLOAT_EQ(rows[0]->rect().width, 100);
}

TEST_F(LayoutTest, TextWidthsDriveARow) {
  auto* group = MakeGroup<HorizontalLayoutGroup>();
  group->childControlWidth = true;
  group->childForceExpandWidth = false;
  Text* label = UIFactory::CreateText(group->gameObject(), "Label", "abcd");
  label->fontSize = 10;
  RectTransform* after = Child(group->gameObject(), "After", {20, 20});
  Frame();
  // Four letters at the default advance of 0.6 x size.
  EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, 24);
  // Assigning the text is all that happens here; the label must report its new width by itself.
  // Eight letters of 6 pixels push the next child to 48.
  label->text = "abcdefgh";
  Frame();
  EXPECT_FLOAT_EQ(TopLeftInGroup(after, group->rectTransform()).x, 48);
}

// [SECTION] Grids

struct GridCase {
  const char* name;
  GridLayoutGroup::ECorner corner;
  GridLayoutGroup::EStartAxis axis;
  Vector2 first;  // cell (column, row) of child 0
  Vector2 last;   // cell of child 4
};

class GridCases : public LayoutTest, public ::testing::WithParamInterface<GridCase> {};

// Five cells in three columns make two rows, so child 4 is the second cell of the second row.
// Starting from the right mirrors the columns, so child 0 lands in column 2 while child 4 stays in
// the middle. Starting from below swaps the rows.
TEST_P(GridCases, FixedColumnCountFromEachCorner) {
  auto* grid = MakeGroup<GridLayoutGroup>({300, 200});
  grid->cellSize = {40, 30};
  grid->spacing = {2, 3};
  grid->constraint = GridLayoutGroup::EConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->startCorner = GetParam().corner;
  grid->startAxis = GetParam().axis;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Child(grid->gameObject(), "Cell" + std::to_string(i), {1, 1}));
  Frame();
  auto cellOf = [&](const RectTransform* c) {
    Vector2 at = TopLeftInGroup(c, grid->rectTransform());
    // One step from cell to cell is size plus spacing, 40 + 2 and 30 + 3, so dividing by it turns
    // a position into column and row.
    return Vector2(at.x / 42.0f, at.y / 33.0f);
  };
  EXPECT_EQ(cellOf(cells[0]), GetParam().first);
  EXPECT_EQ(cellOf(cells[4]), GetParam().last);
  // The children were made 1 x 1; the grid must have given them its cell size.
  EXPECT_EQ(cells[2]->rect().size(), Vector2(40, 30));
}

using Corner = GridLayoutGroup::ECorner;
using StartAxis = GridLayoutGroup::EStartAxis;
INSTANTIATE_TEST_SUITE_P(Layout, GridCases,
                         ::testing::Values(GridCase{"UpperLeft", Corner::UpperLeft, StartAxis::Horizontal, {0, 0}, {1, 1}},
                                           GridCase{"UpperRight", Corner::UpperRight, StartAxis::Horizontal, {2, 0}, {1, 1}},
                                           GridCase{"LowerLeft", Corner::LowerLeft, StartAxis::Horizontal, {0, 1}, {1, 0}},
                                           GridCase{"LowerRight", Corner::LowerRight, StartAxis::Horizontal, {2, 1}, {1, 0}},
                                           // Three columns of two rows, filled down each column.
                                           GridCase{"UpperLeftByColumns", Corner::UpperLeft, StartAxis::Vertical, {0, 0}, {2, 0}}),
                         [](const auto& info) { return info.param.name; });

// No constraint is set, so the width decides the column count. The width is an exact fit, which
// must still count as room for the third column. The fourth cell wraps to the next row at 40 + 5 =
// 45, and two rows need 2 x 40 + 5 = 85.
TEST_F(LayoutTest, FlexibleGridFitsTheWidth) {
  auto* grid = MakeGroup<GridLayoutGroup>({130, 200});
  grid->cellSize = {40, 40};
  grid->spacing = {5, 5};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(Child(grid->gameObject(), "Cell" + std::to_string(i), {1, 1}));
  Frame();
  // 40 + 5 + 40 + 5 + 40 = 130: three columns.
  EXPECT_EQ(TopLeftInGroup(cells[3], grid->rectTransform()), Vector2(0, 45));
  EXPECT_FLOAT_EQ(grid->preferredHeight(), 85);
}

// [SECTION] Fitting content

TEST_F(LayoutTest, FitterGrowsAListAsRowsArrive) {
  // The list starts only 10 high, less than one row needs, so the heights below can come only from
  // the fitter.
  auto* list = MakeGroup<VerticalLayoutGroup>({200, 10});
  list->childControlHeight = list->childControlWidth = true;
  list->childForceExpandHeight = false;
  list->spacing = 2;
  list->padding = {0, 0, 4, 4};
  list->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::EFitMode::PreferredSize;
  auto addRow = [&](int i) {
    RectTransform* row = Child(list->gameObject(), "Row" + std::to_string(i), {10, 10});
    row->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(30);
  };
  addRow(0);
  Frame();
  // One row of 30 with 4 of padding above and below; a single row adds no spacing.
  EXPECT_FLOAT_EQ(list->rectTransform()->rect().height, 38);
  addRow(1);
  addRow(2);
  // An immediate rebuild needs no frame.
  LayoutRebuilder::ForceRebuildLayoutImmediate(list->rectTransform());
  // Three rows have two gaps: 8 + 90 + 4 = 102.
  EXPECT_FLOAT_EQ(list->rectTransform()->rect().height, 8 + 3 * 30 + 2 * 2);
}

}  // namespace uitest

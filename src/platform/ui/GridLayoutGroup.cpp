// GridLayoutGroup: cell counts and cell positions.
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// Works out how many rows and columns a grid needs, reports the resulting size to the layout, and
// then places the children. The horizontal calculation comes first and SetLayoutHorizontal gives
// the children their cell size; the vertical calculation of a flexible grid reads the width that
// came out of that pass. SetLayoutVertical then sets both coordinates of each cell, since only
// there are both sides of the rectangle known.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }

// How many cells of `cell` plus `gap` fit in `room`, at least one.
int CellsThatFit(float room, float cell, float gap) {
  if (cell + gap <= 0.0f) return INT_MAX;
  // A line of cells has one gap fewer than cells, so one gap is added to the room before dividing;
  // the small extra absorbs float rounding. Room 320 with cells of 100 and gaps of 10 gives 330 /
  // 110, so 3 cells.
  return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
}
}  // namespace

void GridLayoutGroup::HashSettings(LayoutHasher& h) const {
  h.Add(cellSize);
  h.Add(spacing);
  h.Add(static_cast<int>(startCorner));
  h.Add(static_cast<int>(startAxis));
  h.Add(static_cast<int>(constraint));
  h.Add(constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int minColumns = 1;
  int preferredColumns = 1;
  int n = count();
  if (constraint == EConstraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCountClamped();
  } else if (constraint == EConstraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(n, constraintCountClamped());
  } else {
    // A flexible grid can shrink to one column but prefers a roughly square block: 10 children ask
    // for 4 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  float pad = static_cast<float>(padding.horizontal());
  // The last spacing is taken off because gaps lie only between columns: 3 columns of 100 with
  // spacing 10 need 320 plus padding.
  SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = count();
  int minRows;
  if (constraint == EConstraint::FixedColumnCount) {
    minRows = CeilDiv(n, constraintCountClamped());
  } else if (constraint == EConstraint::FixedRowCount) {
    minRows = constraintCountClamped();
  } else {
    // This reads the real width, so the horizontal layout must be applied before this runs. With 7
    // children and 3 cells fitting across, the grid asks for 3 rows.
    float width = rectTransform()->rect().width;
    minRows = CeilDiv(n, CellsThatFit(width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x));
  }
  float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
  // Sizes first; the cells are placed with the heights known.
  for (RectTransform* child : rectChildren()) {
    // Both anchors sit on the parent's top left corner, so the size delta is the child's whole
    // size and does not vary with the parent.
    child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child->SetSizeDelta(cellSize);
  }
}

void GridLayoutGroup::SetLayoutVertical() {
  std::vector<RectTransform*> children = rectChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  Rect rect = rectTransform()->rect();
  int columns = 1;
  int rows = 1;
  if (constraint == EConstraint::FixedColumnCount) {
    columns = constraintCountClamped();
    if (n > columns) rows = CeilDiv(n, columns);
  } else if (constraint == EConstraint::FixedRowCount) {
    rows = constraintCountClamped();
    if (n > rows) columns = CeilDiv(n, rows);
  } else {
    columns = CellsThatFit(rect.width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
    rows = CellsThatFit(rect.height - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
  }
  bool fromRight = startCorner == ECorner::UpperRight || startCorner == ECorner::LowerRight;
  bool fromBottom = startCorner == ECorner::LowerLeft || startCorner == ECorner::LowerRight;
  int perLine;
  int usedColumns;
  int usedRows;
  if (startAxis == EStartAxis::Horizontal) {
    perLine = std::max(1, columns);
    // The used counts measure the block that really holds children, which is what gets aligned.
    // Two children in a grid of 5 fixed columns make a block 2 columns wide, while perLine stays 5
    // for the index arithmetic below.
    usedColumns = std::clamp(columns, 1, n);
    usedRows = std::clamp(rows, 1, CeilDiv(n, perLine));
  } else {
    perLine = std::max(1, rows);
    usedRows = std::clamp(rows, 1, n);
    usedColumns = std::clamp(columns, 1, CeilDiv(n, perLine));
  }
  Vector2 required{static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x,
                   static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y};
  Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    // With 3 cells per line, child 5 lands in column 2, row 1 when filling by rows, and in column
    // 1, row 2 when filling by columns.
    int column = startAxis == EStartAxis::Horizontal ? i % perLine : i / perLine;
    int row = startAxis == EStartAxis::Horizontal ? i / perLine : i % perLine;
    // Mirroring within the used columns keeps the block in place and only reverses the order: of 3
    // columns, the first child takes column 2.
    if (fromRight) column = usedColumns - 1 - column;
    if (fromBottom) row = usedRows - 1 - row;
    SetChildAlongAxis(children[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(column), cellSize.x, 1.0f);
    SetChildAlongAxis(children[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(row), cellSize.y, 1.0f);
  }
}

}  // namespace engine

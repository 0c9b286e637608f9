// GridLayoutGroup: children in cells of one size, filled row by row or column by column.
//
// The grid starts at startCorner and fills along startAxis first. With a fixed column (row)
// count the rows (columns) follow from the number of children; flexible grids fit as many
// cells as the width (height) allows. The whole block is aligned by childAlignment. Every
// child is sized to cellSize.
#pragma once
#include "platform/ui/LayoutGroup.h"
#include "platform/math/Math.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)
 public:
  enum class ECorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class EStartAxis { Horizontal, Vertical };
  enum class EConstraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100.0f, 100.0f};
  Vector2 spacing{0.0f, 0.0f};
  ECorner startCorner = ECorner::UpperLeft;
  EStartAxis startAxis = EStartAxis::Horizontal;
  EConstraint constraint = EConstraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  void HashSettings(LayoutHasher& hasher) const override;

 private:
  int count() const { return static_cast<int>(rectChildren().size()); }
  int constraintCountClamped() const { return constraintCount < 1 ? 1 : constraintCount; }
};

}  // namespace engine

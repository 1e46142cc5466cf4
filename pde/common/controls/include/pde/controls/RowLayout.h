// Where the rows of a panel page go inside their group box. The row formula counts from the bottom
// of the box, as the panels' layout constants were drawn; the widgets count from the top, so every
// row control takes its frame from RowFrame() and the conversion lives in this one place.
#pragma once

#include <cstdint>

#include "pde/namespace.h"
#include "vq/ui/widgets.h"

VQ_PDE_BEGIN

// The layout record every row control of a page receives: x offset, spacing between rows, the
// y of the bottom row's base and the number of rows a page holds.
struct PPDCtrlPositionData {
  std::int32_t xOffset = 0;
  std::int32_t spacing = 0;
  std::int32_t baseY = 0;
  std::int32_t count = 0;
};

// The height of one row; the rows are spaced by it and the record's spacing.
inline constexpr int kRowHeight = 25;

// The distance of row `index`'s bottom edge from the bottom of the box: base y + (spacing + row
// height) x (count - index). Row 0 is the top row.
int RowBottomOffset(const PPDCtrlPositionData& position, int index);

// The frame, in the box's top-left coordinates, of a control `width` x `height` at `x` on row
// `index` of `box`.
vq::ui::Rect RowFrame(const PPDCtrlPositionData& position, int index, int x, int width, int height,
                      const vq::ui::GroupBox& box);

VQ_PDE_END

// Where the rows of a panel page go inside their group box: a grid with a title column, a field
// column and a column of setup buttons, one grid row per row of the page. The toolkit sizes the
// columns from their content and the font, and a row with nothing shown takes no room.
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

// The columns of a page's grid.
enum class RowColumn { Title = 0, Field = 1, Button = 2 };

// The cell of row `index` in `column`, covering `span` columns (a list without a setup button
// takes the button column too).
constexpr vq::ui::Cell RowCell(int index, RowColumn column, int span = 1) {
  return {index, static_cast<int>(column), 1, span};
}

VQ_PDE_END

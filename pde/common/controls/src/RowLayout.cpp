/*
 * Computes a row's offset: an index equal to count lands on baseY.
 */
#include "pde/controls/RowLayout.h"

VQ_PDE_BEGIN

int RowBottomOffset(const PPDCtrlPositionData& position, int index) {
  return position.baseY + (position.spacing + kRowHeight) * (position.count - index);
}

VQ_PDE_END

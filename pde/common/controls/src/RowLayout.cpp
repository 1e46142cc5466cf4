#include "pde/controls/RowLayout.h"

VQ_PDE_BEGIN

int RowBottomOffset(const PPDCtrlPositionData& position, int index) {
  return position.baseY + (position.spacing + kRowHeight) * (position.count - index);
}

vq::ui::Rect RowFrame(const PPDCtrlPositionData& position, int index, int x, int width, int height,
                      const vq::ui::GroupBox& box) {
  const vq::ui::Rect bottomOrigin{x, RowBottomOffset(position, index), width, height};
  return vq::ui::FromBottomOrigin(bottomOrigin, box.frame().height);
}

VQ_PDE_END

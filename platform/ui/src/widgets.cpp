#include "vq/ui/widgets.h"

namespace vq::ui {

std::string DescribeWidget(const Widget& widget) {
  std::string where = widget.layoutOrigin().empty() ? "(created in code)" : widget.layoutOrigin();
  std::string name = widget.outlet().empty() ? "tag " + std::to_string(widget.tag())
                                             : "outlet \"" + widget.outlet() + "\"";
  return where + ": " + name;
}

}  // namespace vq::ui

// Rows and columns in pixels: the sizes and frames an Arrangement gives its widgets, from a size
// hint of each widget. The in-memory backend places its widgets with it, so that tests see the
// same rows, columns and hidden-row rules as the real toolkit, in round numbers.
#pragma once

#include <functional>

#include "vq/ui/widgets.h"

namespace vq::ui {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct ArrangeMetrics {
  int spacing = 6;  // between neighbouring rows, columns and items
};

using SizeHintOf = std::function<Size(const Widget&)>;
using PlaceWidget = std::function<void(Widget&, const Rect&)>;

// True when the arrangement shows anything: a widget not hidden, or a nested one that does.
bool ShowsAnything(const Arrangement& arrangement);

// The smallest size that shows every item at its hint. Hidden widgets, and grid rows and columns
// holding nothing shown, take no room and no spacing.
Size NaturalSize(const Arrangement& arrangement, const SizeHintOf& hint,
                 const ArrangeMetrics& metrics = {});

// Places every shown item inside `area`. Room beyond the natural size goes to stretched grid
// columns and rows (a grid row holding a stretch counts as stretched), or to the stretches of a
// column or row. Widgets take their cell's width (no more than their maximum width; their hint
// width when their width is fixed or sized from a text); containers also its height, other
// widgets their hint height, centred in the row.
void Place(const Arrangement& arrangement, const Rect& area, const SizeHintOf& hint,
           const PlaceWidget& place, const ArrangeMetrics& metrics = {});

}  // namespace vq::ui

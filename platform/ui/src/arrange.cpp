/*
 * Computes sizes and positions for a tree of rows, columns and grids whose items are widgets or
 * nested arrangements. NaturalSize works bottom-up, taking widget sizes from the hint callback and
 * recursing through ItemHint. Place works top-down, measuring first, sharing out spare room, then
 * handing each shown widget its rectangle through the place callback or recursing into a nested
 * arrangement. Nothing is cached between calls, so the hint callback runs repeatedly for nested
 * items and must give the same answers throughout a pass.
 */
#include "vq/ui/arrange.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vq::ui {

namespace {

// An item with neither a widget nor a nested arrangement counts as not shown, so it takes no size
// and no spacing. A nested arrangement counts only if something inside it is shown, at any depth.
bool Shown(const Arrangement::Item& item) {
  if (item.widget) return !item.widget->isHidden();
  if (item.nested) return ShowsAnything(*item.nested);
  return false;
}

bool IsContainer(const Widget& widget) {
  return dynamic_cast<const Container*>(&widget) != nullptr;
}

Size ItemHint(const Arrangement::Item& item, const SizeHintOf& hint,
              const ArrangeMetrics& metrics) {
  if (item.widget) return hint(*item.widget);
  if (item.nested) return NaturalSize(*item.nested, hint, metrics);
  return {};
}

// One axis of a grid: the size of each track (column or row), whether it holds anything shown,
// and its stretch factor.
struct Tracks {
  std::vector<int> size;
  std::vector<bool> used;
  std::vector<int> stretch;

  // Factors beyond the track count are ignored, and tracks without a factor get 0, meaning they do
  // not stretch.
  explicit Tracks(int count, const std::vector<int>& factors)
      : size(count, 0), used(count, false), stretch(count, 0) {
    for (int i = 0; i < count && i < static_cast<int>(factors.size()); ++i) stretch[i] = factors[i];
  }
  int count() const { return static_cast<int>(size.size()); }
  // The room tracks [first, first + span) give an item: their sizes and the spacing between the
  // used ones.
  int extent(int first, int span, int spacing) const {
    // Unused tracks add no spacing: used tracks of 40 and 30 with an unused one between them and a
    // spacing of 6 give 76, not 82.
    int total = 0, usedCount = 0;
    for (int i = first; i < first + span && i < count(); ++i) {
      total += size[i];
      if (used[i]) ++usedCount;
    }
    return total + std::max(0, usedCount - 1) * spacing;
  }
  int natural(int spacing) const { return extent(0, count(), spacing); }
  // Spreads `extra` over the stretched tracks, in proportion to their factors.
  void grow(int extra) {
    int factors = 0;
    for (int i = 0; i < count(); ++i)
      if (used[i] || stretch[i] > 0) factors += stretch[i];
    if (extra <= 0 || factors == 0) return;
    int given = 0, last = -1;
    for (int i = 0; i < count(); ++i) {
      if (stretch[i] <= 0) continue;
      // Integer division rounds each share down, so the last stretched track takes the remainder:
      // an extra of 10 over three factors of 1 gives 3, 3 and 4.
      int share = extra * stretch[i] / factors;
      size[i] += share;
      given += share;
      // A stretched track that holds nothing shown still takes room, so it must count as used for
      // starts() to advance past it.
      used[i] = true;
      last = i;
    }
    if (last >= 0) size[last] += extra - given;
  }
  std::vector<int> starts(int origin, int spacing) const {
    std::vector<int> out(count(), origin);
    int at = origin;
    for (int i = 0; i < count(); ++i) {
      out[i] = at;
      // An unused track does not advance the position, so it shares its start with the track after
      // it.
      if (used[i]) at += size[i] + spacing;
    }
    return out;
  }
};

struct GridTracks {
  Tracks columns;
  Tracks rows;
};

GridTracks MeasureGrid(const Arrangement& grid, const SizeHintOf& hint,
                       const ArrangeMetrics& metrics) {
  int columnCount = 0, rowCount = 0;
  for (const auto& item : grid.items) {
    // A span below 1 is treated as 1 here and wherever spans are read, so every item covers at
    // least one track.
    columnCount = std::max(columnCount, item.cell.column + std::max(1, item.cell.columnSpan));
    rowCount = std::max(rowCount, item.cell.row + std::max(1, item.cell.rowSpan));
  }
  GridTracks tracks{Tracks(columnCount, grid.columnStretch), Tracks(rowCount, grid.rowStretch)};
  // A row holding a stretch grows, so the rows above it stay at the top.
  for (const auto& item : grid.items)
    if (item.isStretch() && tracks.rows.stretch[item.cell.row] == 0)
      tracks.rows.stretch[item.cell.row] = 1;
  // Single tracks first, then items that span, which widen the last track they cover.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& item : grid.items) {
      if (!Shown(item)) continue;
      const Size size = ItemHint(item, hint, metrics);
      const Cell& c = item.cell;
      const int columnSpan = std::max(1, c.columnSpan), rowSpan = std::max(1, c.rowSpan);
      auto fit = [&](Tracks& axis, int first, int span, int need) {
        // Each axis picks its pass by its own span, so an item two columns wide and one row high
        // sets its row in the first pass and its columns in the second.
        if ((span > 1) != (pass == 1)) return;
        bool anyUsed = false;
        for (int i = first; i < first + span; ++i) anyUsed = anyUsed || axis.used[i];
        // With no covered track in use, the first is claimed, so that the item has a track to
        // widen and later tracks add no spacing.
        if (!anyUsed) axis.used[first] = true;
        int have = axis.extent(first, span, metrics.spacing);
        if (have < need) {
          int last = first + span - 1;
          while (last > first && !axis.used[last]) --last;
          // Only the shortfall is added: a need of 100 over used tracks of 40 and 30 with a
          // spacing of 6 has 76, so the last becomes 54.
          axis.size[last] += need - have;
        }
      };
      fit(tracks.columns, c.column, columnSpan, size.width);
      fit(tracks.rows, c.row, rowSpan, size.height);
    }
  return tracks;
}

}  // namespace

bool ShowsAnything(const Arrangement& arrangement) {
  return std::any_of(arrangement.items.begin(), arrangement.items.end(), Shown);
}

Size NaturalSize(const Arrangement& arrangement, const SizeHintOf& hint,
                 const ArrangeMetrics& metrics) {
  if (arrangement.type == Arrangement::Type::Grid) {
    GridTracks tracks = MeasureGrid(arrangement, hint, metrics);
    return {tracks.columns.natural(metrics.spacing), tracks.rows.natural(metrics.spacing)};
  }
  // Sizes add up along the main axis, while the largest item decides the other one.
  const bool column = arrangement.type == Arrangement::Type::Column;
  Size total;
  int shown = 0;
  for (const auto& item : arrangement.items) {
    if (!Shown(item)) continue;
    const Size size = ItemHint(item, hint, metrics);
    ++shown;
    if (column) {
      total.width = std::max(total.width, size.width);
      total.height += size.height;
    } else {
      total.height = std::max(total.height, size.height);
      total.width += size.width;
    }
  }
  (column ? total.height : total.width) += std::max(0, shown - 1) * metrics.spacing;
  return total;
}

void Place(const Arrangement& arrangement, const Rect& area, const SizeHintOf& hint,
           const PlaceWidget& place, const ArrangeMetrics& metrics) {
  auto put = [&](const Arrangement::Item& item, Rect cell) {
    if (item.nested) {
      Place(*item.nested, cell, hint, place, metrics);
      return;
    }
    if (!item.widget) return;
    // Containers fill their whole cell; other widgets keep at most their hinted height and are
    // centred, so a 24 high widget in a 40 high cell moves down by 8.
    if (!IsContainer(*item.widget)) {
      const Size wanted = hint(*item.widget);
      const int height = std::min(cell.height, wanted.height);
      cell.y += (cell.height - height) / 2;
      cell.height = height;
      // A widget bounded in width, or sized from its content, stays at the left of its cell.
      const SizeLimits& limits = item.widget->sizeLimits();
      if (limits.fixedWidth || !limits.widthText.empty())
        cell.width = std::min(cell.width, wanted.width);
      cell.width = std::min(cell.width, limits.maxWidth);
    }
    place(*item.widget, cell);
  };

  if (arrangement.type == Arrangement::Type::Grid) {
    GridTracks tracks = MeasureGrid(arrangement, hint, metrics);
    // A negative difference leaves the tracks at their natural size, so a grid larger than its
    // area runs past the edge instead of shrinking.
    tracks.columns.grow(area.width - tracks.columns.natural(metrics.spacing));
    tracks.rows.grow(area.height - tracks.rows.natural(metrics.spacing));
    const auto xs = tracks.columns.starts(area.x, metrics.spacing);
    const auto ys = tracks.rows.starts(area.y, metrics.spacing);
    for (const auto& item : arrangement.items) {
      // Hidden items are skipped, so the place callback never runs for them.
      if (!Shown(item)) continue;
      const Cell& c = item.cell;
      put(item, {xs[c.column], ys[c.row],
                 tracks.columns.extent(c.column, std::max(1, c.columnSpan), metrics.spacing),
                 tracks.rows.extent(c.row, std::max(1, c.rowSpan), metrics.spacing)});
    }
    return;
  }

  const bool column = arrangement.type == Arrangement::Type::Column;
  const Size natural = NaturalSize(arrangement, hint, metrics);
  const int stretches = static_cast<int>(
      std::count_if(arrangement.items.begin(), arrangement.items.end(),
                    [](const Arrangement::Item& item) { return item.isStretch(); }));
  // Clamped at zero so that stretches never pull later items backwards when the area is too small.
  const int extra = std::max(0, column ? area.height - natural.height : area.width - natural.width);
  int at = column ? area.y : area.x;
  bool first = true;
  for (const auto& item : arrangement.items) {
    if (item.isStretch()) {
      at += stretches ? extra / stretches : 0;
      continue;
    }
    if (!Shown(item)) continue;
    // Spacing goes only between shown items, matching what NaturalSize counted; a stretch adds
    // none of its own.
    if (!first) at += metrics.spacing;
    first = false;
    const Size size = ItemHint(item, hint, metrics);
    if (column) {
      put(item, {area.x, at, area.width, size.height});
      at += size.height;
    } else {
      put(item, {at, area.y, size.width, area.height});
      at += size.width;
    }
  }
}

}  // namespace vq::ui

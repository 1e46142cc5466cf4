/*
 * Works out what the first printed sheet looks like: which pages land on it and how they are
 * arranged. FirstSheetPages expands the page ranges and takes one side's worth of pages; GridFor
 * picks the columns, rows and rotation that show the pages largest. Both are plain calculations
 * without shared state.
 */
#include "vq/dialog/preview_layout.h"

#include <algorithm>
#include <charconv>

namespace vq::dialog {

namespace {

// Every page the ranges name, in order, up to `pageCount`; "8-" runs to the last page.
std::vector<int> PagesInRanges(std::string_view ranges, int pageCount) {
  std::vector<int> pages;
  if (ranges.empty() || !IsValidPageRanges(ranges)) {
    for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
    return pages;
  }
  while (!ranges.empty()) {
    const std::size_t comma = ranges.find(',');
    const std::string_view part = ranges.substr(0, comma);
    ranges = comma == std::string_view::npos ? std::string_view() : ranges.substr(comma + 1);
    const std::size_t dash = part.find('-');
    int first = 0, last = 0;
    std::from_chars(part.data(), part.data() + part.size(), first);
    if (dash == std::string_view::npos)
      last = first;
    else if (dash + 1 == part.size())
      last = pageCount;
    else
      std::from_chars(part.data() + dash + 1, part.data() + part.size(), last);
    // With 10 pages, "2-4,8-" gives 2, 3, 4, 8, 9, 10. A part that starts beyond the last page
    // adds nothing.
    for (int p = first; p <= std::min(last, pageCount); ++p) pages.push_back(p);
  }
  return pages;
}

}  // namespace

std::vector<int> FirstSheetPages(std::string_view ranges, PageSet set, int numberUp,
                                 int pageCount) {
  const std::vector<int> pages = PagesInRanges(ranges, pageCount);
  const std::size_t up = static_cast<std::size_t>(std::max(numberUp, 1));
  // Odd and even count the sheets' sides as they come out: the second side is the first even.
  const std::size_t side = set == PageSet::kEven ? 1 : 0;
  // For even sides at 4 pages a side and 6 pages in all, side * up is 4, so the result is pages 5
  // and 6. With 4 pages or fewer there is no second side and the list is empty.
  if (side * up >= pages.size()) return {};
  const auto begin = pages.begin() + static_cast<std::ptrdiff_t>(side * up);
  return {begin, begin + static_cast<std::ptrdiff_t>(std::min(up, pages.size() - side * up))};
}

SheetGrid GridFor(int numberUp, double sheetWidth, double sheetHeight, double pageWidth,
                  double pageHeight) {
  SheetGrid best;
  double bestScale = -1;
  for (int columns = 1; columns <= numberUp; ++columns) {
    // Only full grids count: 6 gives 1x6, 2x3, 3x2 and 6x1.
    if (numberUp % columns) continue;
    const int rows = numberUp / columns;
    for (const bool turned : {false, true}) {
      const double w = turned ? pageHeight : pageWidth, h = turned ? pageWidth : pageHeight;
      // The scale at which a page fits its cell. Two 612x792 pages on a 612x792 sheet reach 0.5
      // upright either way, but about 0.65 turned in one column of two rows, which wins.
      const double scale = std::min(sheetWidth / columns / w, sheetHeight / rows / h);
      // Ties keep the page upright.
      if (scale > bestScale * 1.0001) {
        bestScale = scale;
        best = {columns, rows, turned};
      }
    }
  }
  return best;
}

}  // namespace vq::dialog

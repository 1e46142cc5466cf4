// What the dialog's preview shows: the pages the first printed sheet holds (after the page
// ranges, the pages per sheet and odd or even sheets), and how they sit on the sheet.
#pragma once

#include <string_view>
#include <vector>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

// The page numbers (from 1) on the first sheet printed, in reading order; empty when nothing
// would print. Invalid page ranges count as every page, as the General tab refuses them anyway.
std::vector<int> FirstSheetPages(std::string_view ranges, PageSet set, int numberUp, int pageCount);

// Columns and rows of `numberUp` pages on a sheet, and whether every page is turned a quarter,
// chosen so that the pages are as large as they can be.
struct SheetGrid {
  int columns = 1;
  int rows = 1;
  bool turned = false;
};
SheetGrid GridFor(int numberUp, double sheetWidth, double sheetHeight, double pageWidth,
                  double pageHeight);

}  // namespace vq::dialog

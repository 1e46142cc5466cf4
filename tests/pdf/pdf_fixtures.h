// Writes small test PDFs whose pages show which page they are and which way up they stand:
// text "Page N" near the bottom left and a coloured block near the top left of the media box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vqtest {

struct PageSpec {
  double x = 0;
  double y = 0;
  double width = 595;  // A4 portrait
  double height = 842;
  int rotate = 0;               // the page's own /Rotate, 0 when absent
  bool cropInset = false;       // a crop box 36 points inside the media box
  std::int64_t imageBytes = 0;  // an uncompressed noise image of about this size
  int textLines = 1;            // lines of text, the first one "Page N"
};

// Writes the pages to `path`; throws on failure.
void WritePdf(const std::string& path, const std::vector<PageSpec>& pages);
// `count` pages of one spec.
std::vector<PageSpec> Pages(int count, PageSpec spec = {});

}  // namespace vqtest

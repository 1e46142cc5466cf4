// Writes a test PDF for benchmarks and end-to-end runs:
//   make-test-pdf OUT PAGES [IMAGE_BYTES_PER_PAGE] [TEXT_LINES] [mixed]
// "mixed" cycles page sizes (A4, Letter landscape, A5, A3) and rotations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "pdf_fixtures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT PAGES [IMAGE_BYTES_PER_PAGE] [TEXT_LINES] [mixed]\n",
                 argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  vqtest::PageSpec spec;
  if (argc > 3) spec.imageBytes = std::atoll(argv[3]);
  if (argc > 4) spec.textLines = std::atoi(argv[4]);
  const bool mixed = argc > 5 && std::strcmp(argv[5], "mixed") == 0;
  auto pages = vqtest::Pages(count, spec);
  if (mixed) {
    const vqtest::PageSpec sizes[] = {
        {0, 0, 595, 842}, {0, 0, 792, 612}, {0, 0, 420, 595}, {0, 0, 842, 1191, 90}};
    for (int i = 0; i < count; ++i) {
      const auto& s = sizes[i % 4];
      pages[i].width = s.width;
      pages[i].height = s.height;
      pages[i].rotate = s.rotate;
    }
  }
  try {
    vqtest::WritePdf(argv[1], pages);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

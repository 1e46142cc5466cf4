// Shared helpers of the PDF tests: a scratch folder used as TMPDIR, page rendering through
// pdftoppm, and reading back pages and text with qpdf and poppler.
#pragma once

#include <string>
#include <vector>

namespace vqtest {

// A fresh folder, set as TMPDIR for the test's lifetime and removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the folder.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
  std::string oldTmpdir_;
  bool hadTmpdir_ = false;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, top row first
  const unsigned char* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// Renders one page with pdftoppm at `dpi`; an empty picture when that fails.
Picture RenderPage(const std::string& pdf, int page, int dpi);
// Share of pixels of `b` that differ by more than `tolerance` from `a` turned by 180 degrees
// (1.0 when the sizes differ).
double TurnedMismatch(const Picture& a, const Picture& b, int tolerance = 48);
// Share of pixels that differ by more than `tolerance` (1.0 when the sizes differ).
double Mismatch(const Picture& a, const Picture& b, int tolerance = 48);

struct PageFacts {
  double x0, y0, x1, y1;  // media box
  int rotate;
  std::string text;    // extracted text
  int images;          // image XObjects drawn
  int imageWidth = 0;  // of the first image
  int imageHeight = 0;
  std::string imageFilter;
};
// What qpdf and poppler see on every page; empty when the file does not open.
std::vector<PageFacts> ReadPages(const std::string& pdf, bool& opened);

std::string ReadFile(const std::string& path);

// Objects of type /Page anywhere in the file, whether in the page tree or not.
int CountPageObjects(const std::string& pdf);
// Adds an outline whose one entry points at page `page` (counting from 1).
void AddOutline(const std::string& pdf, int page);

}  // namespace vqtest

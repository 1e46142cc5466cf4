// Pages that arrive as raster lines (PWG and Apple raster, or JPEG and PNG pictures that PAPPL
// decodes) gathered into a PDF of image pages, so that they reach the printer the way a PDF
// document does. Each page is kept compressed in a file until the PDF is written, so a job of
// many pages holds one band of pixels in memory at a time.
#pragma once

#include <cups/raster.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace printerapp {

class RasterPages {
 public:
  // Page files are made in `folder`, which must exist and outlive this object.
  explicit RasterPages(std::string folder);
  ~RasterPages();
  RasterPages(const RasterPages&) = delete;
  RasterPages& operator=(const RasterPages&) = delete;

  // Starts a page laid out as `header` says. False with `error` for a layout that cannot be
  // read: no size or resolution, a page beyond any paper, or a colour space other than RGB,
  // grey and black at 8 bits (black and white also at 1 bit).
  bool StartPage(const cups_page_header2_t& header, std::string& error);
  // Line `y` of the page, `header.cupsBytesPerLine` bytes. Lines come top to bottom; a line
  // skipped is white, a line beyond the page is dropped.
  bool WriteLine(unsigned y, std::span<const unsigned char> line, std::string& error);
  bool EndPage(std::string& error);

  int pageCount() const { return static_cast<int>(pages_.size()); }
  // The PWG paper name the first page's header gives (cupsPageSizeName), "" if none.
  const std::string& firstPageSize() const { return firstPageSize_; }

  // Writes every finished page, in order, as one image page of the raster's size to `path`.
  bool WritePdf(const std::string& path, std::string& error);

 private:
  struct Page;
  class Encoder;
  std::string folder_;
  std::string firstPageSize_;
  std::vector<std::shared_ptr<Page>> pages_;
  std::unique_ptr<Encoder> current_;
};

}  // namespace printerapp

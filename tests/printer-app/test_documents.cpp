/*
 * Makes a test page with known colours and later reads those colours back from what the printer
 * was sent. The raster writer paints the upper half of the sheet red and the lower half blue. The
 * reader cuts the PDF out of the job stream, renders its first page small, finds the box around
 * everything that is not white and names one pixel in each half. Red then blue therefore means
 * that the picture arrived upright and complete.
 */
#include "test_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "process.h"
#include "vqpdf/pdf.h"

namespace printerapptest {

std::string WriteRaster(const std::string& path, cups_mode_t mode, const char* type,
                        const char* media, int dpi) {
  cups_page_header2_t h;
  cupsRasterInitPWGHeader(&h, pwgMediaForPWG(media), type, dpi, dpi, "one-sided", "normal");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, mode);
  cupsRasterWriteHeader2(raster, &h);
  std::vector<unsigned char> line(h.cupsBytesPerLine);
  for (unsigned y = 0; y < h.cupsHeight; ++y) {
    const bool top = y < h.cupsHeight / 2;
    // Only 24-bit pixels take three bytes. At any other depth the condition fails at once and the
    // line keeps its initial zero bytes.
    for (unsigned x = 0; x < h.cupsWidth && h.cupsBitsPerPixel == 24; ++x) {
      line[3 * x] = top ? 255 : 0;
      line[3 * x + 1] = 0;
      line[3 * x + 2] = top ? 0 : 255;
    }
    cupsRasterWritePixels(raster, line.data(), h.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  ::close(fd);
  return path;
}

std::pair<std::string, std::string> HalvesOf(const std::string& stream, std::size_t pdfLength,
                                             const std::string& folder) {
  const std::size_t at = stream.find("%PDF-");
  if (at == std::string::npos) return {"no PDF", ""};
  const std::string path = folder + "/from-stream.pdf";
  vqsupport::WriteFile(path, stream.substr(at, pdfLength));
  std::string error;
  auto pdf = vqpdf::Document::Open(path, error);
  if (!pdf) return {error, ""};
  const auto box = pdf->VisibleBox(1);
  // At 36 dpi one pixel covers two PDF points, so an A4 page of 595 by 842 points becomes 297 by
  // 421 pixels.
  const int w = static_cast<int>(box->width / 2), h = static_cast<int>(box->height / 2);
  auto bitmap = pdf->Render(1, 36, w, h, error);
  if (!bitmap) return {error, ""};
  // The picture is what is not white: the whole page when it fills it, a patch when it keeps
  // its own size.
  int top = h, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y) {
    const auto row = bitmap->row(y);
    for (int x = 0; x < w; ++x)
      if (row[3 * x] < 200 || row[3 * x + 1] < 200 || row[3 * x + 2] < 200) {
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (bottom < 0) return {"a blank page", ""};
  const int column = (left + right) / 2;
  auto name = [&](int y) {
    const auto row = bitmap->row(y);
    const int r = row[3 * column], g = row[3 * column + 1], b = row[3 * column + 2];
    if (r > 200 && g < 60 && b < 60) return std::string("red");
    if (r < 60 && g < 60 && b > 200) return std::string("blue");
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  };
  const int height = bottom - top + 1;
  // Samples at one and three quarters of the picture's height: with top 0 and height 400, rows 100
  // and 300, well away from the colour boundary.
  return {name(top + height / 4), name(top + 3 * height / 4)};
}

}  // namespace printerapptest

#include "test_documents.h"

#include <fcntl.h>
#include <unistd.h>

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
  const int w = static_cast<int>(box->width / 4), h = static_cast<int>(box->height / 4);
  auto bitmap = pdf->Render(1, 18, w, h, error);
  if (!bitmap) return {error, ""};
  auto name = [&](int y) {
    const auto row = bitmap->row(y);
    const int r = row[3 * (w / 2)], g = row[3 * (w / 2) + 1], b = row[3 * (w / 2) + 2];
    if (r > 200 && g < 60 && b < 60) return std::string("red");
    if (r < 60 && g < 60 && b > 200) return std::string("blue");
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  };
  return {name(h / 4), name(3 * h / 4)};
}

}  // namespace printerapptest

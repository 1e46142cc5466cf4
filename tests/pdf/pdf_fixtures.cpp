/*
 * Builds PDFs in memory with qpdf and writes them in one go. Each page spec becomes a page
 * dictionary with its own boxes, resources and a content stream put together as text, while one
 * font object serves the whole document. Image data is not stored: the page holds a provider that
 * makes the bytes when the writer asks for them, so the document and its providers must live until
 * the write has finished.
 */
#include "pdf_fixtures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace vqtest {
namespace {

// PDF numbers have no exponent form, so the value is printed in plain decimals: 1 / 7.0 becomes
// "0.14".
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Noise is generated while the file is written, so even a very large fixture needs little memory.
class Noise : public QPDFObjectHandle::StreamDataProvider {
 public:
  Noise(std::int64_t bytes, unsigned seed) : bytes_(bytes), seed_(seed) {}
  void provideStreamData(QPDFObjGen const&, Pipeline* out) override {
    // Seeding anew on each call makes the bytes the same however often qpdf asks for the stream.
    std::minstd_rand rng(seed_);
    std::vector<unsigned char> block(1 << 16);
    for (std::int64_t left = bytes_; left > 0;) {
      // The last block may be short: 100000 bytes go out as 65536 and then 34464.
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
      for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<unsigned char>(rng());
      out->write(block.data(), n);
      left -= static_cast<std::int64_t>(n);
    }
    out->finish();
  }

 private:
  std::int64_t bytes_;
  unsigned seed_;
};

}  // namespace

std::vector<PageSpec> Pages(int count, PageSpec spec) {
  return std::vector<PageSpec>(static_cast<std::size_t>(count), spec);
}

void WritePdf(const std::string& path, const std::vector<PageSpec>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  auto font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  // Pages are numbered from 1. The number also sets the red part of the block, 0.14 on page 1 up
  // to 0.86 on page 6 and 0 on page 7, after which the colours repeat.
  int number = 0;
  for (const auto& spec : pages) {
    ++number;
    const double x = spec.x, y = spec.y, w = spec.width, h = spec.height;
    // A block whose colour names the page, in the top left corner, and the page's text.
    std::string content = Num((number % 7) / 7.0) + " 0.2 0.6 rg " + Num(x + 20) + " " +
                          Num(y + h - 20 - h / 5) + " " + Num(w / 3) + " " + Num(h / 5) + " re f\n";
    content += "0 g BT /F1 18 Tf " + Num(x + 50) + " " + Num(y + 60) + " Td 0 20 TL ";
    for (int line = 0; line < spec.textLines; ++line) {
      content += line == 0 ? "(Page " + std::to_string(number) + ") Tj\n"
                           : "(Line " + std::to_string(line) + " of page " +
                                 std::to_string(number) + ") '\n";
    }
    content += "ET\n";

    auto resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    if (spec.imageBytes > 0) {
      // A square-ish RGB image of noise drawn in the lower right quarter.
      const auto side = static_cast<std::int64_t>(std::sqrt(double(spec.imageBytes) / 3)) + 1;
      // The side is rounded down and raised by one, so the image is never smaller than asked:
      // 200000 bytes give a side of 259 and 259 * 259 * 3 = 201243 bytes.
      auto image = QPDFObjectHandle::newStream(&pdf);
      image.replaceDict(QPDFObjectHandle::parse(
          "<< /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 "
          "/Width " +
          std::to_string(side) + " /Height " + std::to_string(side) + " >>"));
      // The null filter and parameters declare the data as raw, so the length must match width
      // times height times three exactly.
      image.replaceStreamData(std::make_shared<Noise>(side * side * 3, unsigned(number)),
                              QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
      resources.getKey("/XObject").replaceKey("/Im1", image);
      // An image is drawn in a unit square, so the matrix holds its size and its lower left
      // corner. q and Q keep that scaling away from anything drawn later.
      content += "q " + Num(w / 2 - 20) + " 0 0 " + Num(h / 2 - 20) + " " + Num(x + w / 2) + " " +
                 Num(y + 10) + " cm /Im1 Do Q\n";
    }

    auto page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x, y, x + w, y + h)));
    if (spec.cropInset) {
      page.replaceKey("/CropBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                      x + 36, y + 36, x + w - 36, y + h - 36)));
    }
    if (spec.rotate != 0) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  QPDFWriter writer(pdf, path.c_str());
  // A fixed document ID keeps the file from differing between runs through the ID alone.
  writer.setStaticID(true);
  writer.write();
}

}  // namespace vqtest

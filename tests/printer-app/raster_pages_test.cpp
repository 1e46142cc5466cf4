// Raster pages gathered into a PDF: each raster layout a client or PAPPL's picture decoder can
// send comes out in the right colours, at the raster's size, page after page; layouts that cannot
// be read are refused with a reason before any line is stored.
#include "raster_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "vqpdf/pdf.h"

namespace printerapp {
namespace {

using Rgb = std::array<int, 3>;

class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/raster-pages-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

cups_page_header2_t Header(cups_cspace_t space, unsigned bits, unsigned width, unsigned height,
                           unsigned dpi = 72) {
  cups_page_header2_t h{};
  h.cupsColorSpace = space;
  h.cupsColorOrder = CUPS_ORDER_CHUNKED;
  h.cupsBitsPerColor = bits == 24 ? 8 : bits;
  h.cupsBitsPerPixel = bits;
  h.cupsWidth = width;
  h.cupsHeight = height;
  h.cupsBytesPerLine = (width * bits + 7) / 8;
  h.HWResolution[0] = h.HWResolution[1] = dpi;
  return h;
}

Rgb PixelAt(vqpdf::Document& pdf, int page, int x, int y, int size) {
  std::string error;
  auto bitmap = pdf.Render(page, 72, size, size, error);
  EXPECT_TRUE(bitmap) << error;
  if (!bitmap) return {-1, -1, -1};
  const auto row = bitmap->row(y);
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

bool Near(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 8) return false;
  return true;
}

struct LayoutCase {
  const char* name;
  cups_cspace_t space;
  unsigned bits;
  std::vector<unsigned char> topLine, bottomLine;  // one 8-pixel line each
  Rgb top, bottom;
};

TEST(RasterPages, EveryLayoutBecomesTheRightColours) {
  const std::vector<unsigned char> rgbRed = [] {
    std::vector<unsigned char> v;
    for (int i = 0; i < 8; ++i) v.insert(v.end(), {255, 0, 0});
    return v;
  }();
  const std::vector<unsigned char> rgbBlue = [] {
    std::vector<unsigned char> v;
    for (int i = 0; i < 8; ++i) v.insert(v.end(), {0, 0, 255});
    return v;
  }();
  const std::vector<LayoutCase> cases = {
      {"srgb_8", CUPS_CSPACE_SRGB, 24, rgbRed, rgbBlue, {255, 0, 0}, {0, 0, 255}},
      {"adobe-rgb_8", CUPS_CSPACE_ADOBERGB, 24, rgbBlue, rgbRed, {0, 0, 255}, {255, 0, 0}},
      {"sgray_8",
       CUPS_CSPACE_SW,
       8,
       std::vector<unsigned char>(8, 0x40),
       std::vector<unsigned char>(8, 0xff),
       {64, 64, 64},
       {255, 255, 255}},
      // Black: 255 is full ink, so it prints dark.
      {"black_8",
       CUPS_CSPACE_K,
       8,
       std::vector<unsigned char>(8, 0xff),
       std::vector<unsigned char>(8, 0x00),
       {0, 0, 0},
       {255, 255, 255}},
      {"black_1", CUPS_CSPACE_K, 1, {0xff}, {0x00}, {0, 0, 0}, {255, 255, 255}},
      {"white_1", CUPS_CSPACE_W, 1, {0xff}, {0x00}, {255, 255, 255}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    RasterPages pages(folder.path());
    std::string error;
    ASSERT_TRUE(pages.StartPage(Header(c.space, c.bits, 8, 8), error)) << error;
    for (unsigned y = 0; y < 8; ++y)
      ASSERT_TRUE(pages.WriteLine(y, y < 4 ? c.topLine : c.bottomLine, error)) << error;
    ASSERT_TRUE(pages.EndPage(error)) << error;
    const std::string pdfPath = folder.path() + "/out.pdf";
    ASSERT_TRUE(pages.WritePdf(pdfPath, error)) << error;
    auto pdf = vqpdf::Document::Open(pdfPath, error);
    ASSERT_TRUE(pdf) << error;
    EXPECT_TRUE(Near(PixelAt(*pdf, 1, 4, 1, 8), c.top));
    EXPECT_TRUE(Near(PixelAt(*pdf, 1, 4, 6, 8), c.bottom));
  }
}

// Pages keep their order and each its own size (pixels over resolution); lines a raster leaves
// out are white; nothing of the pages is left behind once they are written.
TEST(RasterPages, PagesKeepOrderSizeAndMissingLinesAreWhite) {
  ScratchFolder folder;
  const std::string pdfPath = folder.path() + "/out.pdf";
  {
    RasterPages pages(folder.path());
    std::string error;
    // Page 1: 300 x 600 pixels at 300 x 600 dpi is one inch square, black where written.
    auto first = Header(CUPS_CSPACE_SW, 8, 300, 600, 300);
    first.HWResolution[1] = 600;
    ASSERT_TRUE(pages.StartPage(first, error)) << error;
    const std::vector<unsigned char> black(300, 0);
    for (unsigned y = 0; y < 300; ++y) ASSERT_TRUE(pages.WriteLine(y, black, error));
    ASSERT_TRUE(pages.EndPage(error)) << error;
    // Page 2: only its first line sent.
    ASSERT_TRUE(pages.StartPage(Header(CUPS_CSPACE_SW, 8, 144, 216), error)) << error;
    ASSERT_TRUE(pages.WriteLine(0, std::vector<unsigned char>(144, 0), error));
    ASSERT_TRUE(pages.EndPage(error)) << error;
    EXPECT_EQ(pages.pageCount(), 2);
    ASSERT_TRUE(pages.WritePdf(pdfPath, error)) << error;
  }
  std::string error;
  auto pdf = vqpdf::Document::Open(pdfPath, error);
  ASSERT_TRUE(pdf) << error;
  ASSERT_EQ(pdf->PageCount(), 2);
  EXPECT_NEAR(pdf->MediaBox(1)->width, 72, 0.01);
  EXPECT_NEAR(pdf->MediaBox(1)->height, 72, 0.01);
  EXPECT_NEAR(pdf->MediaBox(2)->width, 144, 0.01);
  EXPECT_NEAR(pdf->MediaBox(2)->height, 216, 0.01);
  EXPECT_TRUE(Near(PixelAt(*pdf, 1, 36, 10, 72), {0, 0, 0}));
  EXPECT_TRUE(Near(PixelAt(*pdf, 1, 36, 60, 72), {255, 255, 255}));
  auto second = pdf->Render(2, 72, 144, 216, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->row(100)[3 * 70], 255);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"out.pdf"});
}

// The paper of the first page: the name a PWG raster gives, else (Apple raster) the paper of the
// page's size.
TEST(RasterPages, TheFirstPageNamesItsPaper) {
  ScratchFolder folder;
  RasterPages named(folder.path());
  auto a4 = Header(CUPS_CSPACE_SW, 8, 8, 8);
  std::snprintf(a4.cupsPageSizeName, sizeof a4.cupsPageSizeName, "iso_a4_210x297mm");
  std::string error;
  ASSERT_TRUE(named.StartPage(a4, error)) << error;
  EXPECT_EQ(named.firstPageSize(), "iso_a4_210x297mm");

  ScratchFolder other;
  RasterPages unnamed(other.path());
  ASSERT_TRUE(unnamed.StartPage(Header(CUPS_CSPACE_SW, 8, 850, 1100, 100), error)) << error;
  EXPECT_EQ(unnamed.firstPageSize(), "na_letter_8.5x11in");
}

TEST(RasterPages, UnreadableLayoutsAndLinesAreRefused) {
  struct Bad {
    const char* name;
    cups_page_header2_t header;
  };
  auto rgb16 = Header(CUPS_CSPACE_SRGB, 48, 8, 8);
  rgb16.cupsBitsPerColor = 16;
  auto planar = Header(CUPS_CSPACE_SRGB, 24, 8, 8);
  planar.cupsColorOrder = CUPS_ORDER_PLANAR;
  auto noDpi = Header(CUPS_CSPACE_SW, 8, 8, 8, 0);
  auto shortLines = Header(CUPS_CSPACE_SRGB, 24, 8, 8);
  shortLines.cupsBytesPerLine = 8;
  const std::vector<Bad> cases = {
      {"cmyk_8", Header(CUPS_CSPACE_CMYK, 32, 8, 8)},
      {"srgb_16", rgb16},
      {"planar", planar},
      {"no width", Header(CUPS_CSPACE_SW, 8, 0, 8)},
      {"no resolution", noDpi},
      // A tiny compressed raster can claim a page of any size: it would fill the disk.
      {"larger than any paper", Header(CUPS_CSPACE_SW, 8, 100000, 100000, 600)},
      {"lines shorter than the width", shortLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    RasterPages pages(folder.path());
    std::string error;
    EXPECT_FALSE(pages.StartPage(c.header, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }

  ScratchFolder folder;
  RasterPages pages(folder.path());
  std::string error;
  EXPECT_FALSE(pages.WritePdf(folder.path() + "/none.pdf", error)) << "a PDF without pages";
  ASSERT_TRUE(pages.StartPage(Header(CUPS_CSPACE_SRGB, 24, 8, 8), error)) << error;
  EXPECT_FALSE(pages.WriteLine(0, std::vector<unsigned char>(10, 0), error));
  EXPECT_NE(error.find("shorter"), std::string::npos) << error;
}

}  // namespace
}  // namespace printerapp

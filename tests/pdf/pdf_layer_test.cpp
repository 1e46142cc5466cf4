// The PDF layer's two ways of saving memory and system calls: image pages compressed a band at a
// time and joined into one stream, and large documents read through a window instead of a FILE.
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../platform/pdf/src/internal.h"
#include "pdf_fixtures.h"
#include "test_support.h"
#include "vqpdf/pdf.h"

namespace {

// A picture with flat runs, gradients and noise, so that compressed bands end at every kind of
// bit position; given whole (band rows 0) or band by band.
class PatternSource : public vqpdf::ImageSource {
 public:
  PatternSource(int width, int height, int bandRows)
      : width_(width), height_(height), bandRows_(bandRows) {}

  static std::uint8_t Value(int x, int y, int c) {
    if ((y / 5) % 3 == 0) return 255;
    if ((y / 5) % 3 == 1) return static_cast<std::uint8_t>(x * 3 + c * 40);
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^ static_cast<std::uint32_t>(c);
    h *= 2654435761u;
    return static_cast<std::uint8_t>(h >> 24);
  }
  // The picture as the decoder gives it back: rows of R, G, B.
  std::string Expected() const {
    std::string out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        for (int c = 0; c < 3; ++c) out.push_back(static_cast<char>(Value(x, y, c)));
    return out;
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  int BandRows() const override { return bandRows_; }
  vqpdf::Bitmap* Paint(std::string& error) override { return PaintRows(0, height_, error); }
  vqpdf::Bitmap* PaintRows(int top, int rows, std::string&) override {
    ++bandsPainted;
    band_ = std::make_unique<vqpdf::Bitmap>(width_, rows);
    for (int y = 0; y < rows; ++y) {
      auto row = band_->row(y);
      for (int x = 0; x < width_; ++x)
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = Value(x, top + y, c);
    }
    return band_.get();
  }
  void Release() override { band_.reset(); }

  int bandsPainted = 0;

 private:
  int width_, height_, bandRows_;
  std::unique_ptr<vqpdf::Bitmap> band_;
};

// The first image of the first page, decoded (Flate and the PNG predictor) by qpdf.
std::string DecodedImage(const std::string& pdf) {
  QPDF doc;
  doc.processFile(pdf.c_str());
  QPDFObjectHandle page = doc.getAllPages().at(0);
  auto image = page.getKey("/Resources").getKey("/XObject").getKey("/Im0");
  auto data = image.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

TEST(ImageBands, JoinedBandsDecodeToExactlyThePicture) {
  vqtest::ScratchDir dir;
  constexpr int kWidth = 37, kHeight = 61;
  // Whole; one row a band; odd heights that leave a short last band; one band for all.
  for (const int bandRows : {0, 1, 2, 3, 7, 16, 60, kHeight, 500}) {
    SCOPED_TRACE("band rows " + std::to_string(bandRows));
    const std::string path = dir.File("bands.pdf");
    std::string error;
    auto writer = vqpdf::Writer::Create(path, error);
    ASSERT_TRUE(writer) << error;
    auto source = std::make_shared<PatternSource>(kWidth, kHeight, bandRows);
    ASSERT_TRUE(writer->AddImagePage({0, 0, 200, 300}, 0, source, error)) << error;
    ASSERT_TRUE(writer->Close(error)) << error;
    EXPECT_EQ(DecodedImage(path), source->Expected());
    if (bandRows > 0) {
      EXPECT_EQ(source->bandsPainted, (kHeight + bandRows - 1) / bandRows);
    }
  }
}

TEST(ImageBands, BandedPageRenderMatchesTheWholePage) {
  vqtest::ScratchDir dir;
  const std::string path = dir.File("page.pdf");
  vqtest::WritePdf(path, vqtest::Pages(1, {.width = 300, .height = 400, .textLines = 6}));
  std::string error;
  auto doc = vqpdf::Document::Open(path, error);
  ASSERT_TRUE(doc) << error;
  const int w = 300 * 300 / 72, h = 400 * 300 / 72;
  const auto whole = doc->Render(1, 300, w, h, error);
  ASSERT_TRUE(whole) << error;
  // Glyph edges may round differently in a band; anything more is a misplaced band.
  int differing = 0;
  for (int top = 0; top < h; top += 333) {
    const int rows = std::min(333, h - top);
    const auto band = doc->RenderRows(1, 300, w, h, top, rows, error);
    ASSERT_TRUE(band) << error;
    ASSERT_EQ(band->height(), rows);
    for (int y = 0; y < rows; ++y) {
      const auto a = whole->row(top + y);
      const auto b = band->row(y);
      for (std::size_t i = 0; i < a.size(); i += 3)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  }
  EXPECT_LT(differing, w * h / 10000);
  EXPECT_FALSE(doc->RenderRows(1, 300, w, h, h - 2, 3, error));
  EXPECT_FALSE(error.empty());
}

// The windowed source must answer like qpdf's own in-memory source for every operation qpdf uses.
TEST(WindowedFileSource, AnswersLikeAnInMemorySource) {
  vqtest::ScratchDir dir;
  const std::string path = dir.File("lines.bin");
  std::string bytes;
  std::minstd_rand rng(11);
  constexpr std::size_t kSize = 3 * vqpdf::WindowedFileSource::kWindow + 1234;
  while (bytes.size() < kSize) {
    const auto pick = rng() % 10;
    bytes += pick < 2   ? "\r\n"
             : pick < 3 ? "\n\r\r"
             : pick < 4 ? "\r"
                        : std::string(rng() % 300, 'x');
  }
  bytes.resize(kSize);
  std::ofstream(path, std::ios::binary) << bytes;

  std::string error;
  auto windowed = vqpdf::WindowedFileSource::Open(path, error);
  ASSERT_TRUE(windowed) << error;
  BufferInputSource memory(
      "memory", new Buffer(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()), true);
  std::vector<char> a(vqpdf::WindowedFileSource::kWindow * 2), b(a.size());
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    switch (rng() % 5) {
      case 0: {
        const auto offset = static_cast<qpdf_offset_t>(rng() % (kSize + 1));
        windowed->seek(offset, SEEK_SET);
        memory.seek(offset, SEEK_SET);
        break;
      }
      case 1: {
        const auto back = -static_cast<qpdf_offset_t>(rng() % 5000);
        windowed->seek(back, SEEK_END);
        memory.seek(back, SEEK_END);
        break;
      }
      case 2: {
        // Small reads, and reads larger than the window that bypass it.
        const std::size_t length = rng() % 4 == 0 ? rng() % a.size() : rng() % 200;
        const std::size_t n = windowed->read(a.data(), length);
        ASSERT_EQ(n, memory.read(b.data(), length));
        ASSERT_EQ(std::string(a.data(), n), std::string(b.data(), n));
        ASSERT_EQ(windowed->getLastOffset(), memory.getLastOffset());
        break;
      }
      case 3:
        ASSERT_EQ(windowed->findAndSkipNextEOL(), memory.findAndSkipNextEOL());
        break;
      default:
        windowed->unreadCh('x');
        memory.unreadCh('x');
    }
    ASSERT_EQ(windowed->tell(), memory.tell());
  }
  EXPECT_THROW(windowed->seek(-1, SEEK_SET), std::exception);
}

// A document qpdf reads through the window comes out the same as one read from memory, also
// when its cross-reference table is broken and qpdf rebuilds it by scanning the lines.
TEST(WindowedFileSource, QpdfReadsTheSameDocument) {
  vqtest::ScratchDir dir;
  const std::string intact = dir.File("intact.pdf");
  vqtest::WritePdf(intact, vqtest::Pages(4, {.imageBytes = 200000, .textLines = 3}));
  std::string bytes = vqtest::ReadFile(intact);
  ASSERT_GT(bytes.size(), 2 * vqpdf::WindowedFileSource::kWindow);
  const auto at = bytes.rfind("startxref");
  ASSERT_NE(at, std::string::npos);
  std::string damaged = bytes.substr(0, at) + "startxref\n17\n%%EOF\n";
  const std::string broken = dir.File("broken.pdf");
  std::ofstream(broken, std::ios::binary) << damaged;

  for (const auto& [path, text] : {std::pair{intact, bytes}, std::pair{broken, damaged}}) {
    SCOPED_TRACE(path);
    auto written = [](QPDF& doc) {
      QPDFWriter writer(doc);
      writer.setOutputMemory();
      writer.setStaticID(true);
      writer.write();
      auto buffer = writer.getBufferSharedPointer();
      return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    };
    std::string error;
    QPDF viaWindow;
    viaWindow.setSuppressWarnings(true);
    viaWindow.processInputSource(vqpdf::WindowedFileSource::Open(path, error));
    std::string copy = text;
    QPDF viaMemory;
    viaMemory.setSuppressWarnings(true);
    viaMemory.processMemoryFile(path.c_str(), copy.data(), copy.size());
    EXPECT_EQ(viaWindow.getAllPages().size(), 4u);
    EXPECT_EQ(written(viaWindow), written(viaMemory));
  }
}

}  // namespace

/*
 * Turns raster lines into temporary files of compressed RGB rows, and those files into a PDF with
 * one image per page. StartPage checks the header and opens an Encoder, WriteLine feeds it, and
 * EndPage completes the file and adds the page to the list; WritePdf then reads each file back
 * through a StoredPage. Encoder and StoredPage share no header or index, only the rule that a file
 * holds exactly height rows of width times 3 bytes. The files last as long as the RasterPages
 * object, so the PDF must be written before it is destroyed.
 */
#include "raster_pages.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "vqpdf/pdf.h"

namespace printerapp {
namespace {

// Beyond A0's long side at 1200 dpi: no printer's paper, only a header meant to fill the disk.
constexpr unsigned kMaxPixelsPerSide = 60000;
// Counted as uncompressed RGB. The limit per side is not enough by itself: 60000 x 60000 pixels
// would be 10.8 billion bytes.
constexpr std::uint64_t kMaxPageBytes = 2ULL << 30;
constexpr unsigned kMaxDpi = 2400;
// Pixels per band when the PDF is written: a few MiB of memory whatever the page.
constexpr std::size_t kBandPixels = 2'000'000;
constexpr std::size_t kFileBuffer = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// How the raster's pixels become RGB.
enum class Layout { kRgb, kGray, kBlack8, kBlack1, kWhite1 };

// `layout` may be set even when the result is false, so use it only after true. Chunked order is
// required because ToRgb expects all the colours of a pixel side by side.
bool LayoutOf(const cups_page_header2_t& h, Layout& layout) {
  if (h.cupsColorOrder != CUPS_ORDER_CHUNKED) return false;
  const unsigned bits = h.cupsBitsPerPixel;
  switch (h.cupsColorSpace) {
    // The three RGB spaces are treated alike: their values are copied without any colour
    // conversion.
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
    case CUPS_CSPACE_ADOBERGB:
      layout = Layout::kRgb;
      return h.cupsBitsPerColor == 8 && bits == 24;
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
      layout = bits == 1 ? Layout::kWhite1 : Layout::kGray;
      return (bits == 8 || bits == 1) && h.cupsBitsPerColor == bits;
    case CUPS_CSPACE_K:
      layout = bits == 1 ? Layout::kBlack1 : Layout::kBlack8;
      return (bits == 8 || bits == 1) && h.cupsBitsPerColor == bits;
    default:
      return false;
  }
}

// Converts one row; `out` must hold three bytes per pixel. Padding at the end of the input row is
// never read.
void ToRgb(Layout layout, const unsigned char* in, unsigned width, unsigned char* out) {
  switch (layout) {
    case Layout::kRgb:
      std::copy_n(in, std::size_t{width} * 3, out);
      break;
    case Layout::kGray:
    case Layout::kBlack8:
      for (unsigned x = 0; x < width; ++x) {
        // In a black raster the value is the amount of ink, so it is inverted: 200 becomes a dark
        // grey of 55.
        const unsigned char v = layout == Layout::kGray ? in[x] : 255 - in[x];
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
      }
      break;
    case Layout::kBlack1:
    case Layout::kWhite1:
      for (unsigned x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by
        // 5.
        const bool set = (in[x / 8] >> (7 - x % 8)) & 1;
        // A set bit is white in kWhite1 and black in kBlack1; comparing the two flags covers both,
        // so a clear bit in kBlack1 gives 255.
        const unsigned char v = (set == (layout == Layout::kWhite1)) ? 255 : 0;
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
      }
      break;
  }
}

}  // namespace

// A finished page: its RGB rows, deflated, in a file of their own.
struct RasterPages::Page {
  std::string path;
  unsigned width = 0;
  unsigned height = 0;
  double widthPoints = 0;
  double heightPoints = 0;
};

// Deflates one page's RGB rows into its file as they arrive.
class RasterPages::Encoder {
 public:
  Encoder(std::shared_ptr<Page> page, Layout layout, std::size_t bytesPerLine)
      : page_(std::move(page)),
        layout_(layout),
        bytesPerLine_(bytesPerLine),
        rgb_(std::size_t{page_->width} * 3, 255),
        out_(kFileBuffer) {}
  ~Encoder() {
    if (started_) deflateEnd(&z_);
  }

  bool Open(std::string& error) {
    // The "x" makes fopen fail rather than overwrite a file that already exists.
    file_.reset(std::fopen(page_->path.c_str(), "wbx"));
    if (!file_ || deflateInit(&z_, 1) != Z_OK) {
      error = "cannot store a raster page in " + page_->path;
      return false;
    }
    started_ = true;
    return true;
  }

  bool Line(unsigned y, std::span<const unsigned char> line, std::string& error) {
    if (y >= page_->height || y < next_) return true;
    // StartPage has made sure that bytesPerLine_ covers the width, so this check keeps ToRgb
    // inside the line.
    if (line.size() < bytesPerLine_) {
      error = "a raster line is shorter than its page header says";
      return false;
    }
    if (!WhiteUpTo(y, error)) return false;
    ToRgb(layout_, line.data(), page_->width, rgb_.data());
    ++next_;
    return Deflate(rgb_.data(), rgb_.size(), Z_NO_FLUSH, error);
  }

  // Fills the page with white down to its full height, because StoredPage expects every row, and
  // then ends the zlib stream.
  bool Finish(std::string& error) {
    if (!WhiteUpTo(page_->height, error) || !Deflate(nullptr, 0, Z_FINISH, error)) return false;
    // fwrite only fills a buffer, so a full disk may not show until the flush.
    if (std::fflush(file_.get()) != 0 || std::ferror(file_.get())) {
      error = "the raster page could not be stored (disk full?)";
      return false;
    }
    file_.reset();
    return true;
  }

  const std::shared_ptr<Page>& page() const { return page_; }

 private:
  // Lines the raster left out are white, as on paper.
  bool WhiteUpTo(unsigned y, std::string& error) {
    if (next_ >= y) return true;
    std::vector<unsigned char> white(rgb_.size(), 255);
    for (; next_ < y; ++next_)
      if (!Deflate(white.data(), white.size(), Z_NO_FLUSH, error)) return false;
    return true;
  }

  // Runs until zlib has nothing more to give. A completely filled output buffer means that more
  // may be waiting, and Z_FINISH needs further calls until Z_STREAM_END. Z_BUF_ERROR is no failure
  // here: it only says that the previous call had already delivered everything.
  bool Deflate(const unsigned char* data, std::size_t size, int flush, std::string& error) {
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    int rc;
    do {
      z_.next_out = out_.data();
      z_.avail_out = static_cast<uInt>(out_.size());
      rc = deflate(&z_, flush);
      const std::size_t produced = out_.size() - z_.avail_out;
      if (rc == Z_STREAM_ERROR ||
          (produced && std::fwrite(out_.data(), 1, produced, file_.get()) != produced)) {
        error = "the raster page could not be stored (disk full?)";
        return false;
      }
    } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
  }

  // Must stay declared before rgb_, whose size is taken from the page during construction.
  std::shared_ptr<Page> page_;
  Layout layout_;
  std::size_t bytesPerLine_;
  std::vector<unsigned char> rgb_;
  std::vector<unsigned char> out_;
  File file_;
  z_stream z_{};
  bool started_ = false;
  // The number of rows deflated so far, and so the index of the next one expected.
  unsigned next_ = 0;
};

namespace {

// A stored page read back band by band, top to bottom, as the PDF writer asks for it.
class StoredPage : public vqpdf::ImageSource {
 public:
  StoredPage(std::string path, int width, int height)
      : path_(std::move(path)), width_(width), height_(height), in_(kFileBuffer) {}
  ~StoredPage() override {
    if (started_) inflateEnd(&z_);
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  vqpdf::Bitmap* Paint(std::string& error) override { return PaintRows(0, height_, error); }
  void Release() override { band_.reset(); }
  // A page 5000 pixels wide gives bands of 400 rows; the widest page allowed, 60000 pixels, gives
  // 33.
  int BandRows() const override {
    return static_cast<int>(std::max<std::size_t>(1, kBandPixels / width_));
  }

  // The bitmap stays owned by this object and is valid until the next call or Release. Asking for
  // the row after the last band continues the open stream. Any other row restarts it: with
  // nextRow_ at 400, a request for row 800 inflates the first 800 rows again to get there.
  vqpdf::Bitmap* PaintRows(int top, int rows, std::string& error) override {
    if (top != nextRow_ && !Restart(error)) return nullptr;
    if (!file_ && !Restart(error)) return nullptr;
    band_ = std::make_unique<vqpdf::Bitmap>(width_, rows);
    // Rows before `top` (only after a restart) are read and dropped.
    std::vector<unsigned char> skip(std::size_t(width_) * 3);
    for (; nextRow_ < top; ++nextRow_)
      if (!Inflate(skip.data(), skip.size(), error)) return nullptr;
    for (int y = 0; y < rows; ++y, ++nextRow_) {
      // The row must be exactly width times 3 bytes, as the encoder wrote it, or all later rows
      // would be shifted.
      auto row = band_->row(y);
      if (!Inflate(row.data(), row.size(), error)) return nullptr;
    }
    return band_.get();
  }

 private:
  bool Restart(std::string& error) {
    if (started_) inflateEnd(&z_);
    // Clearing the state also drops compressed input left over from the earlier position.
    z_ = {};
    started_ = false;
    nextRow_ = 0;
    file_.reset(std::fopen(path_.c_str(), "rb"));
    if (!file_ || inflateInit(&z_) != Z_OK) {
      error = "a stored raster page cannot be read";
      return false;
    }
    started_ = true;
    return true;
  }

  // Fills exactly `size` bytes. Input not yet used stays in in_ for the next row, so the file is
  // read only when it runs out.
  bool Inflate(unsigned char* out, std::size_t size, std::string& error) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(size);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0) {
        const std::size_t n = std::fread(in_.data(), 1, in_.size(), file_.get());
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(n);
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      // The stream may end only together with the last byte asked for. An earlier end falls
      // through to the error below, as does a file cut short.
      if (rc == Z_STREAM_END && z_.avail_out == 0) break;
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_in == 0 && !std::feof(file_.get()))) {
        error = "a stored raster page is damaged";
        return false;
      }
    }
    return true;
  }

  std::string path_;
  int width_;
  int height_;
  std::vector<unsigned char> in_;
  File file_;
  z_stream z_{};
  bool started_ = false;
  int nextRow_ = 0;
  std::unique_ptr<vqpdf::Bitmap> band_;
};

}  // namespace

RasterPages::RasterPages(std::string folder) : folder_(std::move(folder)) {}

RasterPages::~RasterPages() {
  // Closes the file of an unfinished page before the stored ones are deleted.
  current_.reset();
  for (const auto& page : pages_) std::remove(page->path.c_str());
}

bool RasterPages::StartPage(const cups_page_header2_t& h, std::string& error) {
  current_.reset();
  Layout layout;
  if (!LayoutOf(h, layout)) {
    error = "raster pages must be RGB, grey or black at 8 bits, or black and white at 1 bit";
    return false;
  }
  const unsigned xdpi = h.HWResolution[0], ydpi = h.HWResolution[1];
  // Zero sizes and resolutions are refused before the divisions below. The products are taken in
  // 64 bits, and a line must hold all its pixels rounded up to whole bytes: 1001 pixels at 1 bit
  // need 126.
  if (h.cupsWidth == 0 || h.cupsHeight == 0 || xdpi == 0 || ydpi == 0 || xdpi > kMaxDpi ||
      ydpi > kMaxDpi || h.cupsWidth > kMaxPixelsPerSide || h.cupsHeight > kMaxPixelsPerSide ||
      std::uint64_t{h.cupsWidth} * h.cupsHeight * 3 > kMaxPageBytes ||
      h.cupsBytesPerLine < (std::uint64_t{h.cupsWidth} * h.cupsBitsPerPixel + 7) / 8) {
    error = "the raster page's size or resolution is out of range (" + std::to_string(h.cupsWidth) +
            " x " + std::to_string(h.cupsHeight) + " pixels at " + std::to_string(xdpi) + " x " +
            std::to_string(ydpi) + " dpi)";
    return false;
  }
  auto page = std::make_shared<Page>();
  // Each side uses its own resolution, as the two may differ; 2480 pixels at 300 dpi are 595.2
  // points.
  page->widthPoints = 72.0 * h.cupsWidth / xdpi;
  page->heightPoints = 72.0 * h.cupsHeight / ydpi;
  if (pages_.empty()) {
    // Apple raster names no paper: the one of the page's size stands in.
    firstPageSize_.assign(h.cupsPageSizeName,
                          strnlen(h.cupsPageSizeName, sizeof h.cupsPageSizeName));
    // The lookup takes hundredths of a millimetre, 2540 to the inch: 595.2 points become 20997.
    if (firstPageSize_.empty())
      if (pwg_media_t* m = pwgMediaForSize(static_cast<int>(page->widthPoints * 2540 / 72 + 0.5),
                                           static_cast<int>(page->heightPoints * 2540 / 72 + 0.5)))
        firstPageSize_ = m->pwg;
  }
  page->path = folder_ + "/page-" + std::to_string(pages_.size() + 1) + ".z";
  page->width = h.cupsWidth;
  page->height = h.cupsHeight;
  auto encoder = std::make_unique<Encoder>(page, layout, h.cupsBytesPerLine);
  if (!encoder->Open(error)) return false;
  // Set only once the file is open, so after a failed start WriteLine and EndPage report an error.
  current_ = std::move(encoder);
  return true;
}

bool RasterPages::WriteLine(unsigned y, std::span<const unsigned char> line, std::string& error) {
  if (!current_) {
    error = "a raster line outside a page";
    return false;
  }
  return current_->Line(y, line, error);
}

bool RasterPages::EndPage(std::string& error) {
  if (!current_) {
    error = "a raster page ended that never started";
    return false;
  }
  const bool ok = current_->Finish(error);
  // Only complete pages reach the list. A failed page's file is removed, which frees its number
  // for the next page, since Open refuses an existing file.
  if (ok)
    pages_.push_back(current_->page());
  else
    std::remove(current_->page()->path.c_str());
  current_.reset();
  return ok;
}

bool RasterPages::WritePdf(const std::string& path, std::string& error) {
  if (pages_.empty()) {
    error = "the document has no pages";
    return false;
  }
  auto writer = vqpdf::Writer::Create(path, error);
  if (!writer) return false;
  for (const auto& page : pages_) {
    // Holds only the path and size; the file is opened when the writer asks for the first rows.
    auto source = std::make_shared<StoredPage>(page->path, static_cast<int>(page->width),
                                               static_cast<int>(page->height));
    if (!writer->AddImagePage({0, 0, page->widthPoints, page->heightPoints}, 0, source, error))
      return false;
  }
  return writer->Close(error);
}

}  // namespace printerapp

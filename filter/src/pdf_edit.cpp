// Deciding from the job options whether the converted document must be edited, and editing it:
// keeping one set of copies, turning pages by 180 degrees, or replacing each page by a 300 dpi
// image of itself.
#include "pdf_edit.h"

#include <unistd.h>

#include <cups/cups.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output.h"
#include "vqpdf/pdf.h"

namespace jobfilter {
namespace {

constexpr double kRasterDpi = 300.0;
// A page of more pixels than this (an A0 page at 300 dpi has 140 million; rendering and encoding
// need about 13 bytes each) is refused rather than risking the machine's memory; the document
// then goes out unedited.
constexpr double kMaxBitmapPixels = 160e6;
// Pages are rendered and compressed a band of about this many pixels at a time (an A4 page at
// 300 dpi in three bands): a whole A4 page at once needs its bitmap and the renderer's two copies
// of it, some 90 MB.
constexpr double kRasterBandPixels = 3.0e6;

// The leading decimal number of an option value, like atoi, but without overflow.
long long DecimalValue(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

bool Equals(const char* value, const char* expected) {
  return value && std::strcmp(value, expected) == 0;
}

const char* PrefixedOption(const PDFDocInfo& info, const char* name, int num_options,
                           cups_option_t* options) {
  const std::string key = std::string(info.optionPrefix) + name;
  return cupsGetOption(key.c_str(), num_options, options);
}

// The bitmap of the image pages of one document: painted page by page while the output is
// written, released as soon as the page is encoded.
struct RasterCanvas {
  vqpdf::Document* document = nullptr;
  std::unique_ptr<vqpdf::Bitmap> bitmap;
};

class RasterPage : public vqpdf::ImageSource {
 public:
  RasterPage(std::shared_ptr<RasterCanvas> canvas, int number, int width, int height, int turn)
      : canvas_(std::move(canvas)), number_(number), width_(width), height_(height), turn_(turn) {}

  int width() const override { return width_; }
  int height() const override { return height_; }

  vqpdf::Bitmap* Paint(std::string& error) override {
    auto& bitmap = canvas_->bitmap;
    // The previous page's bitmap goes before this page's is made: one bitmap at a time, each
    // of its own page's size.
    bitmap.reset();
    try {
      bitmap = canvas_->document->Render(number_, kRasterDpi, width_, height_, error);
    } catch (const std::bad_alloc&) {
      error = "no memory for a bitmap of " + std::to_string(width_) + " x " +
              std::to_string(height_) + " pixels";
      return nullptr;
    }
    if (!bitmap) return nullptr;
    if (turn_ == 180) bitmap->TurnHalf();
    return bitmap.get();
  }

  void Release() override { canvas_->bitmap.reset(); }

  int BandRows() const override {
    return std::max(1, static_cast<int>(kRasterBandPixels / width_));
  }

  vqpdf::Bitmap* PaintRows(int top, int rows, std::string& error) override {
    auto& bitmap = canvas_->bitmap;
    bitmap.reset();
    // Turned by 180 degrees, the band's rows come from the opposite end of the page.
    const int from = turn_ == 180 ? height_ - top - rows : top;
    try {
      bitmap =
          canvas_->document->RenderRows(number_, kRasterDpi, width_, height_, from, rows, error);
    } catch (const std::bad_alloc&) {
      error = "no memory for a band of " + std::to_string(width_) + " x " + std::to_string(rows) +
              " pixels";
      return nullptr;
    }
    if (!bitmap) return nullptr;
    if (turn_ == 180) bitmap->TurnHalf();
    return bitmap.get();
  }

 private:
  std::shared_ptr<RasterCanvas> canvas_;
  int number_;
  int width_;
  int height_;
  int turn_;
};

// Editing problems are logged like every other stage message, job copy included.
void Report(const std::string& what) { Utlfputs(what + "\n", stderr); }

}  // namespace

PDFDocInfo::PDFDocInfo() = default;
PDFDocInfo::~PDFDocInfo() = default;

void pdfDocInfo_init(PDFDocInfo& info, const std::string& pdfPath) {
  pdfDocInfo_release(info);
  std::strcpy(info.optionPrefix, "VQ");
  info.pageCount = 0;
  info.lastPage = 0;
  info.pageStep = 1;
  info.rotation = 0;
  info.rasterFlag = 0;
  if (pdfPath.empty()) return;
  std::string error;
  info.document = vqpdf::Document::Open(pdfPath, error);
  if (!info.document) {
    Utlfputs("CGPDFDocumentCreateWithURL error\n", stderr);
    return;
  }
  info.pageCount = info.document->PageCount();
  info.lastPage = info.pageCount;
}

void pdfDocInfo_release(PDFDocInfo& info) {
  // The writer reads pages from the document until it is closed, so it goes first.
  info.outputContext.reset();
  info.document.reset();
}

int checkNumPages(PDFDocInfo& info, int num_options, cups_option_t* options) {
  const char* copies =
      cupsGetOption("com.apple.print.PrintSettings.PMCopies..n.", num_options, options);
  if (!copies) return 0;
  const long long c = DecimalValue(copies);
  if (c < 2) return 0;

  long long s = 0;
  const char* sides =
      cupsGetOption("com.apple.print.PrintSettings.PMTotalSidesImaged..n.", num_options, options);
  if (sides) {
    s = DecimalValue(sides);
  } else if (Equals(std::getenv("CONTENT_TYPE"), "application/postscript")) {
    s = c * info.pageCount;
  } else {
    return 0;
  }
  // No sides imaged cannot describe copies in the document; reducing by it would drop pages.
  if (s < 1) return 0;

  long long last = info.lastPage;
  const char* pageSet = cupsGetOption("page-set", num_options, options);
  if (Equals(pageSet, "odd")) {
    last = s / 2 + s % 2;
  } else if (Equals(pageSet, "even")) {
    last = s / 2;
  }

  // The document holds no more than one set: nothing to reduce, and the record stays as it
  // was so that a turn or rasterizing still sees every page.
  if (info.pageCount <= s / c) return 0;

  long long step = 1;
  const char* collate = cupsGetOption("Collate", num_options, options);
  if (collate) {
    if (std::strcmp(collate, "true") == 0) {
      last = info.pageCount / c;
    } else {
      last = info.pageCount;
      step = c;
    }
  }
  // Kept pages exist in the document, and at least one is kept.
  info.lastPage = static_cast<std::int32_t>(std::clamp<long long>(last, 1, info.pageCount));
  info.pageStep = static_cast<std::int32_t>(step);
  return 1;
}

int checkMSIOrientation(PDFDocInfo& info, int num_options, cups_option_t* options) {
  const char* slot = PrefixedOption(info, "InputSlot", num_options, options);
  const char* edge = PrefixedOption(info, "MSILeadingEdge", num_options, options);
  if (Equals(slot, "BypassTray") && (Equals(edge, "LongEdgeR") || Equals(edge, "ShortEdgeR"))) {
    info.rotation += 180;
    return 1;
  }
  return 0;
}

int checkTurnPage(PDFDocInfo& info, int num_options, cups_option_t* options) {
  if (Equals(PrefixedOption(info, "TurnPage", num_options, options), "true")) {
    info.rotation += 180;
    return 1;
  }
  return 0;
}

int checkRasterMode(PDFDocInfo& info, int num_options, cups_option_t* options) {
  if (Equals(PrefixedOption(info, "PDFRasterizedMode", num_options, options), "true")) {
    info.rasterFlag = 1;
    return 1;
  }
  return 0;
}

int CheckIfNeedEdit(PDFDocInfo& info, const CupsOptions& options) {
  // All four run, in this order, since each may change the record.
  const int copies = checkNumPages(info, options.count(), options.options());
  const int msi = checkMSIOrientation(info, options.count(), options.options());
  const int turn = checkTurnPage(info, options.count(), options.options());
  const int raster = checkRasterMode(info, options.count(), options.options());
  return (msi || turn || raster) ? 1 : copies;
}

bool OptionsMayNeedEdit(const CupsOptions& options) {
  // Turning and rasterizing depend on the options only; copy reduction asks for an edit only when
  // the document holds more pages than one set, which the largest possible document does.
  PDFDocInfo largest;
  largest.pageCount = largest.lastPage = INT32_MAX;
  return CheckIfNeedEdit(largest, options) == 1;
}

int setContextCTM(const PDFDocInfo& info) { return ((info.rotation % 360) + 360) % 360; }

int processPDF(PDFDocInfo& info) {
  if (info.lastPage <= 0) return 1;
  if (!info.document || !info.outputContext || info.pageStep < 1) return 0;
  const int turn = setContextCTM(info);
  for (long long p = 1; p <= info.lastPage; p += info.pageStep) {
    std::string error;
    if (!info.outputContext->AddPage(*info.document, static_cast<int>(p), turn, error)) {
      Report("PDF page " + std::to_string(p) + ": " + error);
      return 0;
    }
  }
  return 1;
}

int processImage(PDFDocInfo& info) {
  if (info.lastPage <= 0) return 1;
  if (!info.document || !info.outputContext || info.pageStep < 1) return 0;
  auto canvas = std::make_shared<RasterCanvas>();
  canvas->document = info.document.get();
  const int turn = setContextCTM(info);
  for (long long p = 1; p <= info.lastPage; p += info.pageStep) {
    const int number = static_cast<int>(p);
    const auto box = info.document->VisibleBox(number);
    const auto rotation = info.document->Rotation(number);
    if (!box || !rotation) {
      Report("PDF page " + std::to_string(p) + " does not exist");
      return 0;
    }
    const double w = box->width * kRasterDpi / 72.0;
    const double h = box->height * kRasterDpi / 72.0;
    if (w < 1 || h < 1 || w * h > kMaxBitmapPixels) {
      Report("PDF page " + std::to_string(p) + ": no bitmap for its size");
      return 0;
    }
    auto page = std::make_shared<RasterPage>(canvas, number, static_cast<int>(w),
                                             static_cast<int>(h), turn);
    std::string error;
    if (!info.outputContext->AddImagePage(*box, *rotation, page, error)) {
      Report("PDF page " + std::to_string(p) + ": " + error);
      return 0;
    }
  }
  return 1;
}

int PreProcess(PDFDocInfo& info, std::string& outputPath) {
  outputPath.clear();
  char name[128];
  const int fd = cupsTempFd(name, sizeof name);
  if (fd < 0) return 0;

  std::string error;
  // Kept and turned pages are written from the document itself; images need a new one.
  info.outputContext = info.rasterFlag || !info.document
                           ? vqpdf::Writer::Create(fd, error)
                           : vqpdf::Writer::CreateFrom(*info.document, fd, error);
  bool ok = info.outputContext != nullptr;
  if (ok) ok = (info.rasterFlag ? processImage(info) : processPDF(info)) == 1;
  if (ok) {
    ok = info.outputContext->Close(error);
  }
  info.outputContext.reset();
  if (!ok) {
    if (!error.empty()) Report("PDF editing failed: " + error);
    // An unfinished edit is never sent; the converted document goes out instead.
    ::unlink(name);
    return 0;
  }
  outputPath = name;
  return 1;
}

}  // namespace jobfilter

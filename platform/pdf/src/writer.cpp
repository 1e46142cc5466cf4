#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <libdeflate.h>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "internal.h"

namespace vqpdf {
namespace {

// Scratch memory shared by the image pages of one document, so that each page reuses it.
struct ImageScratch {
  std::vector<std::uint8_t> filtered;
  std::unique_ptr<std::uint8_t[]> compressed;
  std::size_t compressedCapacity = 0;
  libdeflate_compressor* compressor = nullptr;

  ~ImageScratch() {
    if (compressor) libdeflate_free_compressor(compressor);
  }
};

// Paints an image page's picture only when the writer reaches its stream, and compresses it
// losslessly: each row as its difference from the row above (PNG "Up"), then Flate.
class ImageStream : public QPDFObjectHandle::StreamDataProvider {
 public:
  ImageStream(std::shared_ptr<ImageSource> source, std::shared_ptr<ImageScratch> scratch)
      : source_(std::move(source)), scratch_(std::move(scratch)) {}

  void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
    std::string error;
    const Bitmap* picture = source_->Paint(error);
    if (!picture) throw std::runtime_error("image page: " + error);
    const std::size_t rowBytes = static_cast<std::size_t>(picture->width()) * 3;
    const std::size_t rows = static_cast<std::size_t>(picture->height());
    auto& filtered = scratch_->filtered;
    filtered.resize((rowBytes + 1) * rows);
    for (std::size_t y = 0; y < rows; ++y) {
      std::uint8_t* out = filtered.data() + y * (rowBytes + 1);
      const std::uint8_t* cur = picture->row(static_cast<int>(y)).data();
      out[0] = 2;  // Up
      if (y == 0) {
        std::memcpy(out + 1, cur, rowBytes);
      } else {
        const std::uint8_t* above = picture->row(static_cast<int>(y) - 1).data();
        for (std::size_t i = 0; i < rowBytes; ++i)
          out[1 + i] = static_cast<std::uint8_t>(cur[i] - above[i]);
      }
    }
    source_->Release();

    if (!scratch_->compressor) scratch_->compressor = libdeflate_alloc_compressor(6);
    if (!scratch_->compressor) throw std::runtime_error("image page: no compressor");
    const std::size_t bound = libdeflate_zlib_compress_bound(scratch_->compressor, filtered.size());
    if (bound > scratch_->compressedCapacity) {
      scratch_->compressed.reset();
      scratch_->compressed.reset(new std::uint8_t[bound]);
      scratch_->compressedCapacity = bound;
    }
    const std::size_t size =
        libdeflate_zlib_compress(scratch_->compressor, filtered.data(), filtered.size(),
                                 scratch_->compressed.get(), scratch_->compressedCapacity);
    if (size == 0) throw std::runtime_error("image page: compression failed");
    pipeline->write(scratch_->compressed.get(), size);
    pipeline->finish();
  }

 private:
  std::shared_ptr<ImageSource> source_;
  std::shared_ptr<ImageScratch> scratch_;
};

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

struct Writer::Impl {
  std::FILE* file = nullptr;
  QPDF out;
  std::shared_ptr<ImageScratch> scratch = std::make_shared<ImageScratch>();

  ~Impl() {
    if (file) std::fclose(file);
  }
  std::string version = "1.4";
};

Writer::Writer() : impl_(std::make_unique<Impl>()) {}
Writer::~Writer() = default;

std::unique_ptr<Writer> Writer::Create(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return Create(fd, error);
}

std::unique_ptr<Writer> Writer::Create(int fd, std::string& error) {
  std::unique_ptr<Writer> writer(new Writer());
  writer->impl_->file = ::fdopen(fd, "wb");
  if (!writer->impl_->file) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  try {
    writer->impl_->out.setSuppressWarnings(true);
    writer->impl_->out.emptyPDF();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return writer;
}

bool Writer::AddPage(Document& source, int number, int turn, std::string& error) {
  if (number < 1 || number > source.PageCount()) {
    error = "no page " + std::to_string(number);
    return false;
  }
  try {
    auto& out = impl_->out;
    // A foreign page is copied with everything it refers to; stream data stays in the source
    // file until the output is written, so nothing is decoded or re-rendered.
    out.addPage(source.impl_->pages[number - 1], false);
    if (turn % 360 != 0) {
      // The page's own rotation turns the visible page about its centre, whatever its box
      // origin and earlier rotation, and takes annotations with it.
      QPDFPageObjectHelper(out.getAllPages().back()).rotatePage(turn % 360, true);
    }
    const std::string version = source.impl_->qpdf.getPDFVersion();
    if (version > impl_->version) impl_->version = version;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool Writer::AddImagePage(const Rect& box, int rotation, std::shared_ptr<ImageSource> source,
                          std::string& error) {
  if (!source || source->width() <= 0 || source->height() <= 0 || box.width <= 0 ||
      box.height <= 0) {
    error = "empty image page";
    return false;
  }
  try {
    auto& out = impl_->out;
    auto image = QPDFObjectHandle::newStream(&out);
    auto dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(source->width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(source->height()));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    const int columns = source->width();
    auto parms = QPDFObjectHandle::newDictionary();
    parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(12));
    parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(3));
    parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(columns));
    image.replaceStreamData(std::make_shared<ImageStream>(std::move(source), impl_->scratch),
                            QPDFObjectHandle::newName("/FlateDecode"), parms);

    const std::string drawing = "q " + Number(box.width) + " 0 0 " + Number(box.height) + " " +
                                Number(box.x) + " " + Number(box.y) + " cm /Im0 Do Q\n";
    auto contents = QPDFObjectHandle::newStream(&out, drawing);

    auto page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                     box.x, box.y, box.x + box.width, box.y + box.height)));
    auto xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    if (rotation % 360 != 0) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation));
    out.addPage(out.makeIndirectObject(page), false);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

int Writer::PageCount() const {
  return static_cast<int>(const_cast<QPDF&>(impl_->out).getAllPages().size());
}

bool Writer::Close(std::string& error) {
  if (!impl_->file) {
    error = "the document was already closed";
    return false;
  }
  try {
    QPDFWriter writer(impl_->out);
    writer.setOutputFile("edited document", impl_->file, false);
    // Streams go out exactly as they are: copied pages keep their content byte for byte, and
    // image pages are already compressed.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setMinimumPDFVersion(impl_->version);
    writer.write();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // A full disk shows only when the buffered bytes go out.
  const bool flushed = std::fflush(impl_->file) == 0 && !std::ferror(impl_->file);
  const int saved = errno;
  const bool closed = std::fclose(impl_->file) == 0;
  impl_->file = nullptr;
  if (!flushed || !closed) {
    error = std::string("writing the document failed: ") + std::strerror(flushed ? errno : saved);
    return false;
  }
  return true;
}

}  // namespace vqpdf

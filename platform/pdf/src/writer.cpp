#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "internal.h"

namespace vqpdf {
namespace {

// Paints an image page's picture only when the writer reaches its stream, and compresses it
// with Flate (lossless) row by row.
class ImageStream : public QPDFObjectHandle::StreamDataProvider {
 public:
  explicit ImageStream(std::shared_ptr<ImageSource> source) : source_(std::move(source)) {}

  void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
    std::string error;
    const Bitmap* picture = source_->Paint(error);
    if (!picture) throw std::runtime_error("image page: " + error);
    Pl_Flate flate("image page", pipeline, Pl_Flate::a_deflate);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(picture->width()) * 3);
    for (int y = 0; y < picture->height(); ++y) {
      const auto row = picture->row(y);
      for (int x = 0; x < picture->width(); ++x) {
        rgb[x * 3 + 0] = row[x * 4 + 0];
        rgb[x * 3 + 1] = row[x * 4 + 1];
        rgb[x * 3 + 2] = row[x * 4 + 2];
      }
      flate.write(rgb.data(), rgb.size());
    }
    flate.finish();
  }

 private:
  std::shared_ptr<ImageSource> source_;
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
    image.replaceStreamData(std::make_shared<ImageStream>(std::move(source)),
                            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());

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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <libdeflate.h>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "deflate_blocks.h"
#include "internal.h"

namespace vqpdf {
namespace {

// The compressor shared by the image pages of one document.
struct Compressor {
  libdeflate_compressor* handle = libdeflate_alloc_compressor(6);
  ~Compressor() {
    if (handle) libdeflate_free_compressor(handle);
  }
};

// Turns the complete raw deflate stream in data[0, size) into one that another stream can
// follow: the final-block flag of its last block is cleared and, when the data does not end on a
// byte boundary, an empty stored block brings it there. `data` has room for the five bytes that
// may be added; returns the new size.
std::size_t ContinueDeflate(std::uint8_t* data, std::size_t size) {
  const DeflateBlocks blocks = FindDeflateBlocks({data, size});
  const std::size_t lastHeader = blocks.lastHeaderBit;
  const std::size_t endBit = blocks.endBit;
  data[lastHeader / 8] &= static_cast<std::uint8_t>(~(1u << (lastHeader % 8)));
  size = (endBit + 7) / 8;
  const unsigned unused = static_cast<unsigned>(size * 8 - endBit);
  if (unused == 0) return size;
  // The stored block's three header bits (not final, stored) are zero: they fit in the last
  // byte's unused bits when there are three of them, else in one more byte.
  data[size - 1] &= static_cast<std::uint8_t>((1u << (8 - unused)) - 1);
  if (unused < 3) data[size++] = 0;
  for (const std::uint8_t b : {0x00, 0x00, 0xff, 0xff}) data[size++] = b;
  return size;
}

// Paints an image page's picture only when the writer reaches its stream, and compresses it
// losslessly: each row as its difference from the row above (PNG "Up"), then Flate. The rows
// are filtered in the bitmap itself, so a page holds just the bitmap and its compressed form.
class ImageStream : public QPDFObjectHandle::StreamDataProvider {
 public:
  ImageStream(std::shared_ptr<ImageSource> source, std::shared_ptr<Compressor> compressor)
      : source_(std::move(source)), compressor_(std::move(compressor)) {}

  void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
    if (!compressor_->handle) throw std::runtime_error("image page: no compressor");
    if (source_->BandRows() > 0) {
      WriteBands(pipeline);
      return;
    }
    std::string error;
    Bitmap* picture = source_->Paint(error);
    if (!picture) throw std::runtime_error("image page: " + error);
    // PNG "Up" in place, bottom row first so that each row still sees the original above it.
    for (int y = picture->height() - 1; y >= 0; --y) {
      auto cur = picture->row(y);
      cur.data()[-1] = 2;
      if (y == 0) break;
      const auto above = picture->row(y - 1);
      for (std::size_t i = 0; i < cur.size(); ++i)
        cur[i] = static_cast<std::uint8_t>(cur[i] - above[i]);
    }
    const auto filtered = picture->TaggedRows();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor_->handle, filtered.size());
    std::unique_ptr<std::uint8_t[]> compressed(new std::uint8_t[bound]);
    const std::size_t size = libdeflate_zlib_compress(compressor_->handle, filtered.data(),
                                                      filtered.size(), compressed.get(), bound);
    if (size == 0) throw std::runtime_error("image page: compression failed");
    source_->Release();
    pipeline->write(compressed.get(), size);
    pipeline->finish();
  }

 private:
  // The same encoding, one band at a time: each band is filtered against the last row of the
  // band above and compressed on its own, and the pieces are joined into one zlib stream.
  void WriteBands(Pipeline* pipeline) {
    const int width = source_->width();
    const int height = source_->height();
    const int bandRows = source_->BandRows();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * Bitmap::kBytesPerPixel;
    std::vector<std::uint8_t> above(rowBytes, 0);  // PNG filters see zeros above the first row
    std::vector<std::uint8_t> lastRow(rowBytes);
    // Sized for the worst case, but only its written part is ever touched. Mapped on its own:
    // from the heap, which keeps freed page buffers, it would take over memory already touched
    // and count in full (8 MB more at the peak of a long job).
    const std::size_t capacity =
        libdeflate_deflate_compress_bound(compressor_->handle, (1 + rowBytes) * bandRows) + 5;
    const auto compressed = MappedFile::Anonymous(capacity);
    std::uint8_t* const compressedData = compressed->data();
    std::uint32_t adler = 1;
    const unsigned char header[2] = {0x78, 0x9c};  // deflate, 32 KiB window, default level
    pipeline->write(header, sizeof header);
    for (int top = 0; top < height; top += bandRows) {
      const int rows = std::min(bandRows, height - top);
      std::string error;
      Bitmap* band = source_->PaintRows(top, rows, error);
      if (!band) throw std::runtime_error("image page: " + error);
      if (band->width() != width || band->height() != rows)
        throw std::runtime_error("image page: a band of the wrong size");
      const auto bottom = band->row(rows - 1);
      std::copy(bottom.begin(), bottom.end(), lastRow.begin());
      for (int y = rows - 1; y >= 0; --y) {
        auto cur = band->row(y);
        cur.data()[-1] = 2;
        const std::uint8_t* prior = y > 0 ? band->row(y - 1).data() : above.data();
        for (std::size_t i = 0; i < cur.size(); ++i)
          cur[i] = static_cast<std::uint8_t>(cur[i] - prior[i]);
      }
      above.swap(lastRow);
      const auto filtered = band->TaggedRows();
      adler = libdeflate_adler32(adler, filtered.data(), filtered.size());
      std::size_t size = libdeflate_deflate_compress(compressor_->handle, filtered.data(),
                                                     filtered.size(), compressedData, capacity - 5);
      if (size == 0) throw std::runtime_error("image page: compression failed");
      source_->Release();
      if (top + rows < height) size = ContinueDeflate(compressedData, size);
      pipeline->write(compressedData, size);
    }
    const unsigned char trailer[4] = {
        static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
        static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    pipeline->write(trailer, sizeof trailer);
    pipeline->finish();
  }

  std::shared_ptr<ImageSource> source_;
  std::shared_ptr<Compressor> compressor_;
};

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

struct Writer::Impl {
  // Edited documents can run to hundreds of megabytes: written in large blocks, not 4 KiB ones.
  // The buffer outlives the file, which is closed first.
  std::unique_ptr<char[]> fileBuffer;
  std::FILE* file = nullptr;
  QPDF out;
  std::shared_ptr<Compressor> compressor = std::make_shared<Compressor>();
  std::string version = "1.4";
  // Editing in place: the source document itself, reduced to the kept pages.
  Document* base = nullptr;
  std::vector<bool> kept;
  int lastKept = 0;

  ~Impl() {
    if (file) std::fclose(file);
  }
};

namespace {

// Catalog entries that point at pages and would keep removed pages in the file. A printer has
// no use for them.
constexpr const char* kPageReferences[] = {"/Outlines", "/Dests", "/StructTreeRoot", "/PageLabels",
                                           "/OpenAction"};

}  // namespace

Bitmap* ImageSource::PaintRows(int, int, std::string& error) {
  error = "this picture is painted whole";
  return nullptr;
}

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
  constexpr std::size_t kFileBuffer = std::size_t{256} << 10;
  writer->impl_->fileBuffer.reset(new char[kFileBuffer]);
  std::setvbuf(writer->impl_->file, writer->impl_->fileBuffer.get(), _IOFBF, kFileBuffer);
  try {
    writer->impl_->out.setSuppressWarnings(true);
    writer->impl_->out.emptyPDF();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return writer;
}

std::unique_ptr<Writer> Writer::CreateFrom(Document& source, int fd, std::string& error) {
  auto writer = Create(fd, error);
  if (writer) {
    writer->impl_->base = &source;
    writer->impl_->kept.assign(static_cast<std::size_t>(source.PageCount()), false);
  }
  return writer;
}

bool Writer::AddPage(Document& source, int number, int turn, std::string& error) {
  if (number < 1 || number > source.PageCount()) {
    error = "no page " + std::to_string(number);
    return false;
  }
  if (impl_->base) {
    if (&source != impl_->base || number <= impl_->lastKept) {
      error = "pages of the source document are kept once each, in order";
      return false;
    }
    try {
      if (turn % 360 != 0) {
        QPDFPageObjectHelper(source.impl_->pages[number - 1]).rotatePage(turn % 360, true);
      }
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    impl_->kept[number - 1] = true;
    impl_->lastKept = number;
    return true;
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
  if (impl_->base) {
    error = "image pages need a new document";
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
    image.replaceStreamData(std::make_shared<ImageStream>(std::move(source), impl_->compressor),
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
  if (impl_->base)
    return static_cast<int>(std::count(impl_->kept.begin(), impl_->kept.end(), true));
  return static_cast<int>(const_cast<QPDF&>(impl_->out).getAllPages().size());
}

bool Writer::Close(std::string& error) {
  if (!impl_->file) {
    error = "the document was already closed";
    return false;
  }
  try {
    QPDF* document = &impl_->out;
    if (impl_->base) {
      document = &impl_->base->impl_->qpdf;
      const auto& pages = impl_->base->impl_->pages;
      if (PageCount() < static_cast<int>(pages.size())) {
        // One new list of kids instead of removing pages one by one, which costs a pass over
        // the page tree per page.
        auto tree = document->getRoot().getKey("/Pages");
        auto kids = QPDFObjectHandle::newArray();
        for (std::size_t i = 0; i < pages.size(); ++i) {
          if (!impl_->kept[i]) continue;
          auto page = pages[i];
          page.replaceKey("/Parent", tree);
          kids.appendItem(page);
        }
        tree.replaceKey("/Kids", kids);
        tree.replaceKey("/Count", QPDFObjectHandle::newInteger(kids.getArrayNItems()));
        document->updateAllPagesCache();
        auto catalog = document->getRoot();
        for (const char* key : kPageReferences) catalog.removeKey(key);
      }
    }
    QPDFWriter writer(*document);
    writer.setOutputFile("edited document", impl_->file, false);
    // Streams go out exactly as they are: kept pages keep their content byte for byte, and
    // image pages are already compressed.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    if (!impl_->base) writer.setMinimumPDFVersion(impl_->version);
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

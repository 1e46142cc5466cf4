#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "internal.h"

namespace vqpdf {
namespace {

// About an A4 page at 300 dpi: larger pages are rendered in bands of at most this many pixels.
constexpr double kBandPixels = 9.0e6;

std::optional<Rect> ToRect(QPDFObjectHandle box) {
  if (!box.isRectangle()) return std::nullopt;
  const auto r = box.getArrayAsRectangle();
  Rect out;
  out.x = std::min(r.llx, r.urx);
  out.y = std::min(r.lly, r.ury);
  out.width = std::fabs(r.urx - r.llx);
  out.height = std::fabs(r.ury - r.lly);
  return out;
}

// Page bitmaps are tens of MB each. As separate mappings every one of them would fault in
// afresh on every page; kept on the heap, each page reuses the memory of the one before.
void KeepLargeBuffersOnHeap() {
#ifdef __GLIBC__
  static const bool done = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    return true;
  }();
  (void)done;
#endif
}

// Copies a rendered band into the bitmap from row `top` on. Depending on the poppler version an
// rgb24 pixel is three bytes R, G, B or a native 32-bit 0x00RRGGBB word; the row length tells.
void CopyRows(const poppler::image& picture, Bitmap& bitmap, int top, int rows) {
  // Whatever the renderer did not cover stays paper white.
  for (int y = std::max(0, std::min(rows, picture.height())); y < rows; ++y) {
    auto dst = bitmap.row(top + y);
    std::fill(dst.begin(), dst.end(), std::uint8_t{0xff});
  }
  const std::size_t stride = static_cast<std::size_t>(picture.bytes_per_row());
  const bool packed = stride < static_cast<std::size_t>(picture.width()) * 4;
  rows = std::min(rows, picture.height());
  const int cols = std::min(picture.width(), bitmap.width());
  const auto* data = reinterpret_cast<const unsigned char*>(picture.const_data());
  for (int y = 0; y < rows; ++y) {
    const unsigned char* src = data + static_cast<std::size_t>(y) * stride;
    auto dst = bitmap.row(top + y);
    std::fill(dst.begin() + cols * 3, dst.end(), std::uint8_t{0xff});
    if (packed) {
      std::memcpy(dst.data(), src, static_cast<std::size_t>(cols) * 3);
      continue;
    }
    for (int x = 0; x < cols; ++x) {
      std::uint32_t px;
      std::memcpy(&px, src + x * 4, sizeof px);
      dst[x * 3 + 0] = static_cast<std::uint8_t>(px >> 16);
      dst[x * 3 + 1] = static_cast<std::uint8_t>(px >> 8);
      dst[x * 3 + 2] = static_cast<std::uint8_t>(px);
    }
  }
}

}  // namespace

MappedFile::~MappedFile() { ::munmap(data_, size_); }

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* data = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::size_t>(st.st_size) <= kLimit) {
    data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(
      new MappedFile(static_cast<unsigned char*>(data), static_cast<std::size_t>(st.st_size)));
}

std::unique_ptr<MappedFile> MappedFile::Anonymous(std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<unsigned char*>(p), size));
}

WindowedFileSource::WindowedFileSource(int fd, std::string name, qpdf_offset_t size)
    : fd_(fd), name_(std::move(name)), size_(size), window_(new char[kWindow]) {}

WindowedFileSource::~WindowedFileSource() { ::close(fd_); }

std::shared_ptr<WindowedFileSource> WindowedFileSource::Open(const std::string& path,
                                                             std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<WindowedFileSource>(new WindowedFileSource(fd, path, st.st_size));
}

std::size_t WindowedFileSource::ReadAt(qpdf_offset_t offset, char* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, buffer + done, length - done, offset + qpdf_offset_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(name_ + ": " + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WindowedFileSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t target = offset;
  if (whence == SEEK_CUR) target += position_;
  if (whence == SEEK_END) target += size_;
  if (target < 0) throw std::runtime_error(name_ + ": seek before the beginning of the file");
  position_ = target;
}

size_t WindowedFileSource::read(char* buffer, size_t length) {
  last_offset = position_;
  std::size_t done = 0;
  while (done < length && position_ < size_) {
    const qpdf_offset_t windowEnd = windowStart_ + qpdf_offset_t(windowLength_);
    if (position_ >= windowStart_ && position_ < windowEnd) {
      const std::size_t n =
          std::min(length - done, static_cast<std::size_t>(windowEnd - position_));
      std::memcpy(buffer + done, window_.get() + (position_ - windowStart_), n);
      done += n;
      position_ += qpdf_offset_t(n);
    } else if (length - done >= kWindow) {
      // Stream data: one large read, not window by window.
      const std::size_t n = ReadAt(position_, buffer + done, length - done);
      done += n;
      position_ += qpdf_offset_t(n);
      if (n == 0) break;
    } else {
      windowStart_ = position_;
      windowLength_ = ReadAt(position_, window_.get(), kWindow);
      if (windowLength_ == 0) break;
    }
  }
  return done;
}

void WindowedFileSource::unreadCh(char) {
  if (position_ > 0) --position_;
}

qpdf_offset_t WindowedFileSource::findAndSkipNextEOL() {
  // As qpdf's own sources do: the offset of the next end of line, with the position left after
  // the run of CR and LF characters that follows it (at the end of the file, both at the end).
  char ch = 0;
  while (read(&ch, 1) == 1) {
    if (ch != '\r' && ch != '\n') continue;
    const qpdf_offset_t eol = position_ - 1;
    while (read(&ch, 1) == 1) {
      if (ch != '\r' && ch != '\n') {
        unreadCh(ch);
        break;
      }
    }
    return eol;
  }
  return position_;
}

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::Open(const std::string& path, std::string& error) {
  std::unique_ptr<Document> doc(new Document());
  try {
    doc->impl_->path = path;
    doc->impl_->qpdf.setSuppressWarnings(true);
    doc->impl_->mapping = MappedFile::Open(path);
    if (doc->impl_->mapping) {
      // The Buffer only describes the mapped bytes; the input source owns the Buffer object.
      auto* bytes = new Buffer(doc->impl_->mapping->data(), doc->impl_->mapping->size());
      doc->impl_->qpdf.processInputSource(std::make_shared<BufferInputSource>(path, bytes, true));
    } else {
      auto source = WindowedFileSource::Open(path, error);
      if (!source) return nullptr;
      doc->impl_->qpdf.processInputSource(source);
    }
    // Inherited boxes and rotation move onto each page so that a copied page keeps them.
    doc->impl_->qpdf.pushInheritedAttributesToPage();
    doc->impl_->pages = doc->impl_->qpdf.getAllPages();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return doc;
}

int Document::PageCount() const { return static_cast<int>(impl_->pages.size()); }

std::optional<Rect> Document::MediaBox(int number) const {
  if (number < 1 || number > PageCount()) return std::nullopt;
  try {
    return ToRect(impl_->pages[number - 1].getKey("/MediaBox"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Rect> Document::VisibleBox(int number) const {
  auto media = MediaBox(number);
  if (!media) return std::nullopt;
  std::optional<Rect> crop;
  try {
    crop = ToRect(impl_->pages[number - 1].getKey("/CropBox"));
  } catch (const std::exception&) {
  }
  if (!crop) return media;
  const double x0 = std::max(media->x, crop->x);
  const double y0 = std::max(media->y, crop->y);
  const double x1 = std::min(media->x + media->width, crop->x + crop->width);
  const double y1 = std::min(media->y + media->height, crop->y + crop->height);
  // A crop box outside the media box shows nothing sensible; readers fall back to the media box.
  if (x1 <= x0 || y1 <= y0) return media;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

std::optional<int> Document::Rotation(int number) const {
  if (number < 1 || number > PageCount()) return std::nullopt;
  try {
    auto rotate = impl_->pages[number - 1].getKey("/Rotate");
    if (!rotate.isInteger()) return 0;
    const long long degrees = rotate.getIntValue();
    if (degrees % 90 != 0) return 0;
    return static_cast<int>(((degrees % 360) + 360) % 360);
  } catch (const std::exception&) {
    return 0;
  }
}

std::unique_ptr<Bitmap> Document::Render(int number, double dpi, int width, int height,
                                         std::string& error) {
  return RenderRows(number, dpi, width, height, 0, height, error);
}

std::unique_ptr<Bitmap> Document::RenderRows(int number, double dpi, int width, int height, int top,
                                             int rows, std::string& error) {
  if (width <= 0 || height <= 0 || top < 0 || rows <= 0 || rows > height - top) {
    error = "no rows " + std::to_string(top) + " to " + std::to_string(top + rows - 1) +
            " in a picture of " + std::to_string(height);
    return nullptr;
  }
  const auto rotation = Rotation(number);
  if (!rotation) {
    error = "no page " + std::to_string(number);
    return nullptr;
  }
  if (!impl_->renderer) {
    KeepLargeBuffersOnHeap();
    impl_->renderer.reset(poppler::document::load_from_file(impl_->path));
    if (!impl_->renderer || impl_->renderer->is_locked()) {
      impl_->renderer.reset();
      error = "the document cannot be rendered";
      return nullptr;
    }
  }
  if (impl_->renderPageNumber != number) {
    impl_->renderPage.reset(impl_->renderer->create_page(number - 1));
    impl_->renderPageNumber = impl_->renderPage ? number : 0;
  }
  poppler::page* const page = impl_->renderPage.get();
  if (!page) {
    error = "the renderer has no page " + std::to_string(number);
    return nullptr;
  }
  poppler::page_renderer renderer;
  // Printed at 300 dpi, edges need no smoothing; a printer's own rendering has none either.
  renderer.set_render_hint(poppler::page_renderer::antialiasing, false);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, false);
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_rgb24);
  // The renderer applies the page's own rotation; undo it so that the picture matches the box.
  const auto undo = static_cast<poppler::rotation_enum>(((360 - *rotation) % 360) / 90);
  std::unique_ptr<Bitmap> bitmap;
  // Large pages are rendered in bands: the renderer needs 7 bytes a pixel while it works, and
  // bands of one size keep its memory the same from page to page.
  const double pixels = double(width) * double(rows);
  const int bands = std::max(1, static_cast<int>(std::ceil(pixels / kBandPixels)));
  const int bandHeight = (rows + bands - 1) / bands;
  for (int done = 0; done < rows; done += bandHeight) {
    const int band = std::min(bandHeight, rows - done);
    poppler::image picture = renderer.render_page(page, dpi, dpi, 0, top + done, width, band, undo);
    if (!picture.is_valid() || picture.format() != poppler::image::format_rgb24) {
      error = "page " + std::to_string(number) + " could not be rendered";
      return nullptr;
    }
    // Made once the renderer has let go of its own picture, which it then takes the place of.
    if (!bitmap) bitmap.reset(new Bitmap(width, rows, Bitmap::Unfilled{}));
    CopyRows(picture, *bitmap, done, band);
  }
  return bitmap;
}

}  // namespace vqpdf

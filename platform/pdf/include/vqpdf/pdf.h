// The PDF facility of the job filter: open a document, read its pages' boxes, write a new
// document from kept pages (copied as vectors, optionally turned by 180 degrees) or from page
// images rendered at a given resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vqpdf {

// A rectangle in PDF points: origin and size.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// An RGB bitmap, 8 bits per component, 3 bytes per pixel (red, green, blue), top row first.
// Each row has one spare byte in front of it, so that an encoder can tag rows in place
// (PNG predictors) instead of copying the picture.
class Bitmap {
 public:
  static constexpr int kBytesPerPixel = 3;

  // Filled with opaque white.
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  std::span<std::uint8_t> row(int y);
  std::span<const std::uint8_t> row(int y) const;

  // Turns the picture by 180 degrees about its centre.
  void TurnHalf();

  // All rows, each preceded by its spare byte: (1 + 3 * width) * height bytes.
  std::span<std::uint8_t> TaggedRows() { return {pixels_.get(), stride_ * std::size_t(height_)}; }

 private:
  friend class Document;
  struct Unfilled {};
  // For pictures that are about to be drawn over completely.
  Bitmap(int width, int height, Unfilled);

  int width_;
  int height_;
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[]> pixels_;
};

class Writer;

// An opened PDF. Pages count from 1.
class Document {
 public:
  // Opens `path`; nullptr (with `error` set) when it is not a readable PDF.
  static std::unique_ptr<Document> Open(const std::string& path, std::string& error);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  int PageCount() const;
  // The page's media box; none for a page number outside the document.
  std::optional<Rect> MediaBox(int number) const;
  // The visible part of the page: its crop box within its media box.
  std::optional<Rect> VisibleBox(int number) const;
  // The page's own rotation in degrees: 0, 90, 180 or 270.
  std::optional<int> Rotation(int number) const;

  // Renders the visible box of page `number` at `dpi` onto opaque white, in the page's
  // unrotated orientation, as a bitmap of exactly `width` x `height` pixels. nullptr with
  // `error` on failure.
  std::unique_ptr<Bitmap> Render(int number, double dpi, int width, int height, std::string& error);
  // Rows `top` to `top + rows - 1` of the picture Render would make, as a bitmap of `width` x
  // `rows` pixels: a page rendered band by band never holds more than one band.
  std::unique_ptr<Bitmap> RenderRows(int number, double dpi, int width, int height, int top,
                                     int rows, std::string& error);

 private:
  Document();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class Writer;
};

// Supplies the picture of an image page when the writer needs it, so that only one bitmap
// exists at a time however many pages are written.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Returns the finished picture, or nullptr with `error` set. The writer may change it while
  // encoding.
  virtual Bitmap* Paint(std::string& error) = 0;
  // The writer has taken what it needs from the picture; its memory may go.
  virtual void Release() {}

  // A source that can paint its picture in bands answers the most rows a band should have; the
  // writer then asks for the bands top to bottom through PaintRows and compresses each as it
  // arrives, so that only one band exists at a time. 0: the whole picture through Paint.
  virtual int BandRows() const { return 0; }
  // Rows `top` to `top + rows - 1` of the picture, `width()` x `rows` pixels, or nullptr with
  // `error` set. The writer may change it while encoding; Release ends each band.
  virtual Bitmap* PaintRows(int top, int rows, std::string& error);
};

// A new PDF being written. Pages are added in order; Close writes the file.
class Writer {
 public:
  // Prepares writing to `path`, created or truncated now.
  static std::unique_ptr<Writer> Create(const std::string& path, std::string& error);
  // Prepares writing to the open file `fd`, which the writer takes over and closes.
  static std::unique_ptr<Writer> Create(int fd, std::string& error);
  // Prepares writing `source` itself to `fd`, reduced to the pages added (each once, in
  // order): the fastest way to keep and turn pages, since nothing is copied. Document-level
  // entries that point at pages (outlines, destinations, structure) go when pages are dropped.
  // `source` is changed and must outlive the writer; image pages cannot be added.
  static std::unique_ptr<Writer> CreateFrom(Document& source, int fd, std::string& error);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Appends a copy of page `number` of `source`, content untouched, turned by `turn` degrees
  // (a multiple of 90) about the centre of its visible page.
  bool AddPage(Document& source, int number, int turn, std::string& error);
  // Appends a page with box `box` and own rotation `rotation`, showing the image of `source`
  // scaled to fill the box. The image is painted and compressed (losslessly, Flate with the PNG
  // Up predictor) on Close.
  bool AddImagePage(const Rect& box, int rotation, std::shared_ptr<ImageSource> source,
                    std::string& error);
  int PageCount() const;
  // Writes the document and closes the file. False with `error` when any part could not be
  // written (a page that cannot be painted, a full disk); the file may then be incomplete and
  // the caller removes it.
  bool Close(std::string& error);

 private:
  Writer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vqpdf

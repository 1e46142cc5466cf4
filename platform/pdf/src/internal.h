// What Document and Writer share inside the PDF layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>

#include "vqpdf/pdf.h"

namespace vqpdf {

// A mapping of its own: the document read-only (Open), or fresh memory (Anonymous). qpdf reads a
// document through it instead of through a FILE, which costs a seek system call for nearly every
// object it parses. Larger documents go through WindowedFileSource instead: touched mapped pages
// would count as resident memory.
class MappedFile {
 public:
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  // Null when the file is not mapped (unreadable, empty, larger than kLimit); read it as a file.
  static constexpr std::size_t kLimit = std::size_t{64} << 20;
  static std::unique_ptr<MappedFile> Open(const std::string& path);
  // Fresh anonymous memory of `size` bytes, untouched until written and returned whole when it
  // goes; throws std::bad_alloc when it cannot be had.
  static std::unique_ptr<MappedFile> Anonymous(std::size_t size);
  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  unsigned char* data_;
  std::size_t size_;
};

// A document file read through one window of kWindow bytes with pread, for documents too large
// to map. qpdf's own file source seeks through a FILE, which costs a system call per seek even
// inside the buffer: some 73,000 for a 190 MB manual. Here a seek only moves a number, and a
// read larger than the window goes straight into the caller's buffer.
class WindowedFileSource : public InputSource {
 public:
  static constexpr std::size_t kWindow = std::size_t{256} << 10;
  // Null (with `error`) when the file cannot be opened.
  static std::shared_ptr<WindowedFileSource> Open(const std::string& path, std::string& error);
  ~WindowedFileSource() override;
  WindowedFileSource(const WindowedFileSource&) = delete;
  WindowedFileSource& operator=(const WindowedFileSource&) = delete;

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return name_; }
  qpdf_offset_t tell() override { return position_; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { position_ = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char) override;

 private:
  WindowedFileSource(int fd, std::string name, qpdf_offset_t size);
  // Reads from `offset` with pread, retrying short reads; throws on an I/O error.
  std::size_t ReadAt(qpdf_offset_t offset, char* buffer, std::size_t length);

  int fd_;
  std::string name_;
  qpdf_offset_t size_;
  qpdf_offset_t position_ = 0;
  std::unique_ptr<char[]> window_;
  qpdf_offset_t windowStart_ = 0;
  std::size_t windowLength_ = 0;
};

struct Document::Impl {
  std::string path;
  std::unique_ptr<MappedFile> mapping;  // outlives qpdf, which reads from it
  QPDF qpdf;
  std::vector<QPDFObjectHandle> pages;
  // Opened on the first render only: most jobs never rasterize.
  std::unique_ptr<poppler::document> renderer;
  // The page being rendered, kept while its bands are asked for one after the other.
  std::unique_ptr<poppler::page> renderPage;
  int renderPageNumber = 0;
};

}  // namespace vqpdf

// What Document and Writer share inside the PDF layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <poppler/cpp/poppler-document.h>
#include <qpdf/QPDF.hh>

#include "vqpdf/pdf.h"

namespace vqpdf {

// A read-only mapping of the document. qpdf reads through it instead of through a FILE, which
// costs a seek system call for nearly every object it parses. Large documents are still read as
// files: their time goes into stream data, and touched mapped pages would count as resident.
class MappedFile {
 public:
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  // Null when the file is not mapped (unreadable, empty, larger than kLimit); read it as a file.
  static constexpr std::size_t kLimit = std::size_t{64} << 20;
  static std::unique_ptr<MappedFile> Open(const std::string& path);
  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  unsigned char* data_;
  std::size_t size_;
};

struct Document::Impl {
  std::string path;
  std::unique_ptr<MappedFile> mapping;  // outlives qpdf, which reads from it
  QPDF qpdf;
  std::vector<QPDFObjectHandle> pages;
  // Opened on the first render only: most jobs never rasterize.
  std::unique_ptr<poppler::document> renderer;
};

}  // namespace vqpdf

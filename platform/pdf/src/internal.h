// What Document and Writer share inside the PDF layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <poppler/cpp/poppler-document.h>
#include <qpdf/QPDF.hh>

#include "vqpdf/pdf.h"

namespace vqpdf {

struct Document::Impl {
  std::string path;
  QPDF qpdf;
  std::vector<QPDFObjectHandle> pages;
  // Opened on the first render only: most jobs never rasterize.
  std::unique_ptr<poppler::document> renderer;
};

}  // namespace vqpdf

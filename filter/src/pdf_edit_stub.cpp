// Placeholder until PDF editing lands: no document is opened and no editing is ever needed.
#include "pdf_edit.h"

namespace vqpdf {
class Document {};
class Writer {};
}  // namespace vqpdf

namespace jobfilter {

PDFDocInfo::PDFDocInfo() = default;
PDFDocInfo::~PDFDocInfo() = default;

void pdfDocInfo_init(PDFDocInfo& info, const std::string&) { pdfDocInfo_release(info); }

void pdfDocInfo_release(PDFDocInfo& info) {
  info.document.reset();
  info.outputContext.reset();
}

int CheckIfNeedEdit(PDFDocInfo&, int, char*[]) { return 0; }

int PreProcess(PDFDocInfo&, std::string& outputPath) {
  outputPath.clear();
  return 0;
}

}  // namespace jobfilter

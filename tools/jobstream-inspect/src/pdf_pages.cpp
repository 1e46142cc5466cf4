/*
 * Counts the pages of a PDF held in memory through qpdf, turning standard exceptions from it into
 * -1 and a message for the caller.
 */
#include "pdf_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

namespace jobstream {

int CountPdfPages(const char* data, std::size_t size, std::string& error) {
  try {
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.processMemoryFile("document", data, size);
    return static_cast<int>(QPDFPageDocumentHelper(qpdf).getAllPages().size());
  } catch (const std::exception& e) {
    error = e.what();
    return -1;
  }
}

}  // namespace jobstream

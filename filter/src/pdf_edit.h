// The document record of a job and the editing decided from the job options: copy reduction,
// 180-degree turns and 300 dpi rasterizing. Used by ProcessData; reads and writes PDF through
// platform/pdf.
#pragma once

#include <cups/cups.h>

#include <cstdint>
#include <memory>
#include <string>

#include "job_arguments.h"

namespace vqpdf {
class Document;
class Writer;
}  // namespace vqpdf

namespace jobfilter {

struct PDFDocInfo {
  PDFDocInfo();
  ~PDFDocInfo();
  PDFDocInfo(const PDFDocInfo&) = delete;
  PDFDocInfo& operator=(const PDFDocInfo&) = delete;

  std::unique_ptr<vqpdf::Document> document;     // the converted document, when it opened
  std::unique_ptr<vqpdf::Writer> outputContext;  // the edited document being written
  char optionPrefix[8] = "VQ";
  std::int32_t pageCount = 0;
  std::int32_t lastPage = 0;
  std::int32_t pageStep = 1;
  std::int32_t rotation = 0;
  std::int32_t rasterFlag = 0;
};

// Resets the record; with a non-empty path, opens the document and sets page count and last page.
// Reports an unopenable document on standard error and leaves the counts at 0.
void pdfDocInfo_init(PDFDocInfo& info, const std::string& pdfPath);
// Releases the document and any output context.
void pdfDocInfo_release(PDFDocInfo& info);

// Runs the four checks on the job's parsed options in their fixed order; 1 when editing is needed.
int CheckIfNeedEdit(PDFDocInfo& info, const CupsOptions& options);

// Whether the options could ask for an edit of some document, judged without one: when false,
// CheckIfNeedEdit answers 0 for every document, so the document need not be opened at all.
bool OptionsMayNeedEdit(const CupsOptions& options);

// The four checks, each answering 1 when it asks for editing; they may change the record.
// Copies already in the document: keeps one set (last page and step).
int checkNumPages(PDFDocInfo& info, int num_options, cups_option_t* options);
// Manual feed with a reversed leading edge: adds a half turn.
int checkMSIOrientation(PDFDocInfo& info, int num_options, cups_option_t* options);
// The user's turn-page choice: adds a half turn.
int checkTurnPage(PDFDocInfo& info, int num_options, cups_option_t* options);
// Rasterized mode: sets the raster flag.
int checkRasterMode(PDFDocInfo& info, int num_options, cups_option_t* options);

// The turn of each output page in degrees (0 or 180), applied about the centre of the visible
// page so that content stays on the page whatever its box origin or own rotation.
int setContextCTM(const PDFDocInfo& info);
// Writes the kept pages into the output context: copied as vectors, or as 300 dpi images.
int processPDF(PDFDocInfo& info);
int processImage(PDFDocInfo& info);

// Writes the edited document into a new CUPS temporary file whose path goes into `outputPath`.
// 1 on success; 0 on failure (the unfinished file is removed and `outputPath` cleared).
int PreProcess(PDFDocInfo& info, std::string& outputPath);

}  // namespace jobfilter

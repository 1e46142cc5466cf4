// The document stage: convert the job's input through the CUPS converter into a temporary PDF,
// edit it when the options ask for it, and later copy it into the job stream.
#pragma once

#include <string>

#include "job_arguments.h"
#include "pdf_edit.h"
#include "vq/config.h"

namespace jobfilter {

// Converts the input and prepares the PDF; on success `documentPath` names the PDF to send. A
// converter that cannot be started, fails, or whose output cannot be saved fails the stage with
// an error line. Returns 1 on success, 0 on failure (nothing written to stdout).
int ProcessData(const JobArguments& job, const vq::config::DriverConfig& config,
                std::string& documentPath, PDFDocInfo& info);

// Copies the file byte for byte into the job stream and removes it.
void WritePDFData(const std::string& documentPath);

}  // namespace jobfilter

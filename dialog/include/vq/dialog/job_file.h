// Running JobFilter outside the scheduler, the way cupsd runs it for a queue (argument vector,
// PPD, TMPDIR, CONTENT_TYPE), to keep the printer job stream in a file or to look at its PDF. The
// options go through a descriptor rather than the command line; the stream is the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

// Environment variable naming the JobFilter to run instead of the installed one (tests, trying
// a build before installing it).
inline constexpr const char* kJobFilterVariable = "VELMORA_JOBFILTER";

// The filter reads its options from the descriptor this variable names (argv[5] left empty), so
// that they are not on its command line; the name is the filter's own.
inline constexpr const char* kOptionsDescriptorVariable = "VELMORA_JOB_OPTIONS_FD";
inline constexpr int kOptionsDescriptor = 3;

// $VELMORA_JOBFILTER, else the installed filter (`cups-config --serverbin`/filter/JobFilter).
std::string DefaultJobFilter();

struct FilterJob {
  std::string filter;  // the program
  std::string queue;   // argv[0]: cupsd names every filter after the queue
  std::string ppd;     // the queue's PPD
  std::string user;    // argv[2]
  std::string title;   // argv[3]
  OptionList options;  // as argv[5] (through a descriptor), but "copies", which goes to argv[4]
  std::vector<std::string> documents;
};

// The MIME type the scheduler would give the document: PDF, PostScript or plain text. Empty with
// `error` set for anything else, or when the file cannot be read.
std::string DocumentType(const std::string& path, std::string& error);

// The options as cupsd hands them to a filter: "name=value" separated by spaces, with space,
// tab, line feed, quotes and backslash escaped by a backslash.
std::string EncodeFilterOptions(const OptionList& options);

// Runs the filter once per document (as cupsd does for a job of several documents) and writes
// the streams, one after another, to `output`, which is replaced only when every run succeeded
// and is left readable by its owner only (the stream holds passcodes). False with a one-line
// `error` (the filter's own ERROR: line when it wrote one).
bool WriteJobStream(const FilterJob& job, const std::string& output, std::string& error);

// The PDF document inside a job stream (after the job ticket, before the trailer); nullopt when
// the stream has none.
std::optional<std::string_view> PdfOfJobStream(std::string_view stream);

}  // namespace vq::dialog

// Turns a job's IPP attributes into what JobFilter reads: the CUPS option string (PPD option names
// and the dialog plug-ins' ticket keys) and the title, user and copies of its command line. The
// capabilities give each IPP value its PPD choice; a value the printer does not offer, or a
// combination the stream cannot carry, is an error naming the attribute, never a silent default.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "job_credentials.h"
#include "ppd_capabilities.h"
#include "secblobenc/secblobenc.h"
#include "vq/joboptions.h"

namespace printerapp {

using vq::joboptions::kTicketKeyPrefix;

// The job's IPP attributes as the printer application received them; empty means "not sent".
struct JobInput {
  std::string title;
  std::string user;
  int copies = 1;
  std::string media;      // PWG size name
  std::string source;     // media-source
  std::string type;       // media-type
  std::string outputBin;  // output-bin
  std::string sides;
  std::string colorMode;        // print-color-mode
  int quality = 0;              // print-quality enum (3, 4, 5)
  std::vector<int> finishings;  // finishings enums, and finishings-col templates as enums
  std::vector<std::string> unknownTemplates;  // finishings-col templates without an enum
  std::string multipleDocumentHandling;
  // Vendor attributes the job sent, and the printer's defaults for the ones it did not send.
  std::vector<std::pair<std::string, std::string>> vendor;
  std::vector<std::pair<std::string, std::string>> vendorDefaults;
  std::string accountId;                      // job-account-id
  std::string accountingUserId;               // job-accounting-user-id
  std::optional<std::time_t> delayPrintTime;  // job-hold-until-time, printer-side hold
};

struct FilterJob {
  FilterJob() = default;
  FilterJob(FilterJob&&) = default;
  FilterJob& operator=(FilterJob&&) = default;
  // The options may hold a passcode: wiped when the job is done with them.
  ~FilterJob();

  std::string options;  // argv[5]
  std::string title;    // argv[3]
  std::string user;     // argv[2]
  int copies = 1;       // argv[4]
};

struct MappingResult {
  std::optional<FilterJob> job;
  std::string error;  // names the attribute and value; set when job is empty
};

// `seeds` encrypt the passwords the way the dialog plug-ins store them, which is the form the
// filter reads and re-encrypts for the printer.
MappingResult MapJob(const JobInput& input, const JobSecrets& secrets, const Capabilities& caps,
                     const secblobenc::StorageSeeds& seeds);

// The finishings enums this printer's PPD can carry, in the order of the mapping table.
std::vector<int> SupportedFinishings(const Capabilities& caps);

// The finishings-col template keyword as its finishings enum (0 when unknown).
int FinishingsFromTemplate(const std::string& keyword);

// Appends name=value to a CUPS option string, quoted so that any value survives cupsParseOptions.
void AppendOption(std::string& options, std::string_view name, std::string_view value);

}  // namespace printerapp

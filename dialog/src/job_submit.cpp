/*
 * Sends files to one CUPS queue as a single job and turns the outcome into a SubmitResult: a
 * positive job id, or 0 with an error text that is not empty.
 */
#include "vq/dialog/job_submit.h"

#include <cups/cups.h>

#include "vq/dialog/cups_handles.h"

namespace vq::dialog {

SubmitResult SubmitJob(const std::string& queue, const std::string& title,
                       const std::vector<std::string>& files, const OptionList& options) {
  OptionArray list;
  for (const auto& [name, value] : options) list.add(name, value);
  // These pointers borrow from files, which must stay unchanged until the call returns.
  std::vector<const char*> names;
  for (const auto& f : files) names.push_back(f.c_str());
  SubmitResult result;
  result.jobId = cupsPrintFiles2(CUPS_HTTP_DEFAULT, queue.c_str(), static_cast<int>(names.size()),
                                 names.data(), title.c_str(), list.count(), list.get());
  if (result.jobId <= 0) {
    result.jobId = 0;
    const char* message = cupsLastErrorString();
    result.error = message && *message ? message : "the print server did not accept the job";
  }
  return result;
}

}  // namespace vq::dialog

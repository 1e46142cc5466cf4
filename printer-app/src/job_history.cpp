#include "job_history.h"

#include <unistd.h>

#include <string_view>

namespace printerapp {

void LimitJobHistory(pappl_printer_t* printer) {
  papplPrinterSetMaxCompletedJobs(printer, kCompletedJobHistory);
  // PAPPL 1.3 walks the finished jobs newest first and, when it keeps no documents, stops at the
  // first job that ended less than a minute ago: under steady load it then never removes a job,
  // and the history (and the state file written after every job) grows without end. Keeping one
  // job's document makes it walk the whole history; RemoveFinishedDocument still removes every
  // document when its job ends.
  papplPrinterSetMaxPreservedJobs(printer, 1);
}

void RemoveFinishedDocument(pappl_job_t* job, const std::string& spoolDir) {
  if (papplJobGetState(job) < IPP_JSTATE_CANCELED) return;
  const char* document = papplJobGetFilename(job);
  // PAPPL's own rule: only files it spooled itself are removed, never a file a client named.
  if (document && IsInFolder(document, spoolDir)) ::unlink(document);
}

bool IsInFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1 ||
      path.compare(0, folder.size(), folder) || path[folder.size()] != '/')
    return false;
  const std::string_view rest = std::string_view(path).substr(folder.size());
  return rest.find("/../") == std::string_view::npos &&
         !(rest.size() >= 3 && rest.substr(rest.size() - 3) == "/..");
}

}  // namespace printerapp

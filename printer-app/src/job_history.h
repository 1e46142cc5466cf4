// What PAPPL keeps of finished jobs: a bounded history, and no document once its job has ended.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace printerapp {

// Finished jobs a printer lists (Get-Jobs, the web pages, the state file). PAPPL keeps a job for
// at least a minute after it ends whatever the limit, so under load the history also holds the
// last minute's jobs.
inline constexpr int kCompletedJobHistory = 100;

// Applies the history limit to a printer, new or restored from the state.
void LimitJobHistory(pappl_printer_t* printer);

// Called when a job ends: removes its document from the spool folder, as PAPPL itself would
// without LimitJobHistory's setting. A job still being printed (a cancel that takes effect at the
// end of a page) keeps its document until it really ends.
void RemoveFinishedDocument(pappl_job_t* job, const std::string& spoolDir);

// Whether `path` names a file inside `folder` (not the folder itself, not a sibling such as
// "folder2/x", no ".." step).
bool IsInFolder(const std::string& path, const std::string& folder);

}  // namespace printerapp

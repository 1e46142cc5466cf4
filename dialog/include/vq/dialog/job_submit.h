// Hands a job to the scheduler with libcups and answers the job id or the server's own message.
#pragma once

#include <string>
#include <vector>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

struct SubmitResult {
  int jobId = 0;      // 0 when the job was not accepted
  std::string error;  // the scheduler's message (cupsLastErrorString) when jobId is 0
};

// Prints `files` on `queue` as one job titled `title`.
SubmitResult SubmitJob(const std::string& queue, const std::string& title,
                       const std::vector<std::string>& files, const OptionList& options);

}  // namespace vq::dialog

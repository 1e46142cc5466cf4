// What the printer got for a job: the scheduler's word on how it ended and the stream the
// AppSocket listener kept, saved beside the scheduler's files for the checker program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "private_cupsd.h"
#include "process.h"
#include "socket_listener.h"

namespace vqsupport {

struct ReceivedJob {
  JobEnd end;
  std::optional<std::string> stream;
  std::string streamPath;  // "" without a stream
  // Empty when the job completed and its stream arrived; else what went wrong, log included.
  std::string problem;
};

// Waits for `job` to end, then for its stream (saved as <root>/<name>.bin).
ReceivedJob Receive(const PrivateCupsd& cupsd, SocketListener& listener, int job,
                    const std::string& name, int seconds = 120);

// Runs jobstream-inspect (`program`) with `arguments` before the stream's path.
RunResult RunInspect(const std::string& program, const std::string& streamPath,
                     const std::vector<std::string>& arguments = {});

}  // namespace vqsupport

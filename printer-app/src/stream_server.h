// The job stream helper kept running: started once with the server, it forks a fresh process for
// each job instead of the server loading the whole program (some 65 libraries) again per job.
// Each job still runs in a process of its own, with its own environment and descriptors; only the
// loading is shared. The server hands a job over on a private socket pair: the job's standard
// input, output and error as descriptors, its arguments and environment as text. Options and
// secrets never travel this way: they still go through the job's standard input.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "vq/fdio.h"

namespace printerapp {

// argv[1] of the kept helper; its end of the socket pair is descriptor kStreamServerControlFd.
inline constexpr const char* kJobStreamServerArg = "--job-stream-server";
inline constexpr int kStreamServerControlFd = 3;

using Fd = vq::fdio::UniqueFd;

class StreamServer {
 public:
  StreamServer() = default;
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;
  // Closing the socket ends the helper once its running jobs are done.
  ~StreamServer() = default;

  // Starts `helperPath --job-stream-server` with `environment`; false if it cannot, and then
  // every job is started on its own.
  bool Start(const std::string& helperPath, const std::vector<std::string>& environment);

  // Hands one job to the helper: `in`, `out` and `err` become its standard descriptors. Answers
  // the socket on which the job's wait status (an int, as waitpid gives it; -1 if it could not
  // start) arrives when it ends, or an empty Fd when the helper is gone or refused the job.
  Fd Submit(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int in, int out, int err);

 private:
  std::mutex mutex_;  // jobs of several printers hand over at once
  Fd control_;
};

// The kept helper's loop on `control`: one job per message until the server closes its end.
int RunStreamServer(int control);

}  // namespace printerapp

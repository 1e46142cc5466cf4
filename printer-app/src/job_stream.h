// Makes a job's stream with the filter's own code, in a child process: the filter's stages write
// to standard output and keep per-job state, so each job gets a fresh process (forked by the
// kept helper, see stream_server.h, or the printer application itself re-executed in its helper
// mode) whose output goes to a private spool file.
// Only a stream that the filter finished successfully is ever handed on to the printer.
#pragma once

#include <string>
#include <vector>

#include "job_options.h"

namespace printerapp {

class StreamServer;

// argv[1] that starts the helper mode (not a PAPPL sub-command, so never shown in --help).
inline constexpr const char* kJobStreamHelperArg = "--job-stream-helper";

struct StreamRequest {
  std::string helperPath;  // the printer application's executable
  std::string queueName;   // the filter's argv[0]: the printer's name
  int jobId = 0;
  const FilterJob* job = nullptr;
  std::string documentPath;
  std::string contentType = "application/pdf";
  std::string ppdPath;
  std::string configPath;  // the driver configuration for this printer; empty: the default
  std::string workDir;     // a private folder for the filter's temporary files and the stream
  StreamServer* server = nullptr;  // the kept helper, if it runs
};

struct StreamResult {
  bool ok = false;
  std::string streamPath;             // the complete stream, in workDir
  std::string error;                  // why there is no stream
  std::vector<std::string> messages;  // the filter's standard error, line by line
};

StreamResult MakeJobStream(const StreamRequest& request);

// The environment every helper starts with (the kept one too): no variable of the application's.
std::vector<std::string> HelperEnvironment();

// argv/envp for exec or posix_spawn: pointers into `strings`, ended by a null.
std::vector<char*> Pointers(std::vector<std::string>& strings);

// The helper mode: argv = exe, --job-stream-helper, queue, job-id, user, title, copies, file;
// the option string arrives on standard input (so it never shows in the process list).
int RunJobStreamHelper(int argc, char* argv[]);

}  // namespace printerapp

// Runs a program the way a test harness needs it: its output captured, an environment of its own
// on top of the test's, and a time limit after which it is killed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vqsupport {

struct RunResult {
  int status = -1;  // exit status; -1 when it could not start or was killed
  bool timedOut = false;
  std::string output;  // standard output and standard error, interleaved
};

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // set in the child only
  std::string standardOutput;  // a file for standard output alone; empty: captured with stderr
  int seconds = 120;           // killed after this long
};

RunResult Run(const std::vector<std::string>& args, const RunOptions& options = {});

// Whole-file helpers; ReadFile answers "" for a file that cannot be read.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);

}  // namespace vqsupport

// The job as the scheduler hands it to the filter: job id, user, title, copies, the option string
// and the optional file, with the option string parsed once. Every stage reads the job from here;
// nothing past GetPrintOptions sees the command line or parses the options again.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>

namespace jobfilter {

// An option string parsed by libcups, freed with the object.
class CupsOptions {
 public:
  CupsOptions() = default;
  explicit CupsOptions(const std::string& text);
  ~CupsOptions();
  CupsOptions(const CupsOptions& other);
  CupsOptions& operator=(const CupsOptions& other);
  CupsOptions(CupsOptions&& other) noexcept;
  CupsOptions& operator=(CupsOptions&& other) noexcept;

  // The value of `name`, or nullptr when the job has no such option.
  const char* Get(const char* name) const;
  int count() const { return count_; }
  cups_option_t* options() const { return options_; }

 private:
  void Swap(CupsOptions& other) noexcept;
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

struct JobArguments {
  std::string program;  // argv[0], passed on to the converter
  std::string jobId;
  std::string user;
  std::string title;
  std::string copies;   // as given: it goes into the stream as text
  std::string options;  // the option string, kept for the converter's command line
  std::optional<std::string> file;
  CupsOptions parsed;  // `options`, parsed once
};

// The job of a filter command line (job-id user title copies options [file]); `argc` is 6 or 7.
JobArguments ReadJobArguments(int argc, char* argv[]);

}  // namespace jobfilter

/*
 * Gives each CupsOptions its own libcups option array to free, and fills JobArguments from the
 * command line, with absent arguments read as empty text.
 */
#include "job_arguments.h"

#include <utility>

namespace jobfilter {

CupsOptions::CupsOptions(const std::string& text) {
  count_ = cupsParseOptions(text.c_str(), 0, &options_);
}

CupsOptions::~CupsOptions() { cupsFreeOptions(count_, options_); }

CupsOptions::CupsOptions(const CupsOptions& other) {
  // cupsAddOption duplicates the strings and may move the array, so the copy can outlive `other`
  // and is freed separately.
  for (int i = 0; i < other.count_; ++i)
    count_ = cupsAddOption(other.options_[i].name, other.options_[i].value, count_, &options_);
}

CupsOptions& CupsOptions::operator=(const CupsOptions& other) {
  // The swap leaves the old array in `copy`, which frees it on return; self-assignment works as
  // well.
  CupsOptions copy(other);
  Swap(copy);
  return *this;
}

// The members start as 0 and nullptr, and the swap hands that empty state to `other`.
CupsOptions::CupsOptions(CupsOptions&& other) noexcept { Swap(other); }

CupsOptions& CupsOptions::operator=(CupsOptions&& other) noexcept {
  CupsOptions moved(std::move(other));
  Swap(moved);
  return *this;
}

void CupsOptions::Swap(CupsOptions& other) noexcept {
  std::swap(count_, other.count_);
  std::swap(options_, other.options_);
}

const char* CupsOptions::Get(const char* name) const {
  return cupsGetOption(name, count_, options_);
}

JobArguments ReadJobArguments(int argc, char* argv[]) {
  auto text = [&](int i) { return i < argc && argv[i] ? std::string(argv[i]) : std::string(); };
  JobArguments job;
  job.program = text(0);
  job.jobId = text(1);
  job.user = text(2);
  job.title = text(3);
  job.copies = text(4);
  job.options = text(5);
  if (argc >= 7 && argv[6]) job.file = argv[6];
  job.parsed = CupsOptions(job.options);
  return job;
}

}  // namespace jobfilter

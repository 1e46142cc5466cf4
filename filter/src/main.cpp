// JobFilter: a CUPS filter writing one printer job stream (PJL, job ticket, PDF) per job.
#include <cstdio>
#include <string>

#include "job_filter.h"
#include "options_descriptor.h"

int main(int argc, char* argv[]) {
  std::string options;
  std::string error;
  if (!jobfilter::TakeOptionsFromDescriptor(argc, argv, options, error)) {
    std::fprintf(stderr, "ERROR: %s\n", error.c_str());
    return 1;
  }
  return jobfilter::RunJobFilter(argc, argv);
}

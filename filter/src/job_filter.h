// The filter's entry: signal handlers, job copy, the stages of a job in their fixed order and the
// exit status.
#pragma once

namespace jobfilter {

// Runs one job as the scheduler starts it; returns the exit status (0, or 1 after a failed stage,
// an invalid configuration or a lost output reader).
int RunJobFilter(int argc, char* argv[]);

}  // namespace jobfilter

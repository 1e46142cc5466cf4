// JobFilter: a CUPS filter writing one printer job stream (PJL, job ticket, PDF) per job.
#include "job_filter.h"

int main(int argc, char* argv[]) { return jobfilter::RunJobFilter(argc, argv); }

// Job options handed to JobFilter through an open file descriptor instead of its command line.
//
// The scheduler puts the options (the secure-print passcode among them) in argv[5], where every
// user can read them in /proc/PID/cmdline. A program that runs the filter itself, such as the
// print dialog, sets VELMORA_JOB_OPTIONS_FD to a descriptor it opened for the filter and leaves
// argv[5] empty; the filter reads the options from the descriptor to its end and goes on exactly
// as if they had been in argv[5].
#pragma once

#include <string>

namespace jobfilter {

inline constexpr const char* kOptionsDescriptorVariable = "VELMORA_JOB_OPTIONS_FD";

// Largest option text read from the descriptor.
inline constexpr std::size_t kOptionsDescriptorLimit = 16 * 1024 * 1024;

// When kOptionsDescriptorVariable is set: reads the options from its descriptor into `options`,
// closes the descriptor, removes the variable and points argv[5] at `options`. False with
// `error` for a variable that names no open descriptor, a non-empty argv[5], a read error or
// options longer than the limit. True without change when the variable is not set.
bool TakeOptionsFromDescriptor(int argc, char* argv[], std::string& options, std::string& error);

}  // namespace jobfilter

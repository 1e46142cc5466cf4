// Input conversion: choose the CUPS converter that turns the PPD's input type into
// application/vnd.apple-pdf from the conversion tables, and run it in the child process.
#pragma once

#include <string>
#include <vector>

#include "job_arguments.h"
#include "vq/config.h"

namespace jobfilter {

inline constexpr const char* kTargetType = "application/vnd.apple-pdf";

// The program of the first usable line of `tablePath` converting `source` into `target` (cost
// below 1000); empty when there is none.
std::string BestFilter(const std::string& tablePath, const std::string& source,
                       const std::string& target);

// The converter folder followed by the program of the first table that names one (the folder
// alone, with an error line, when none does); empty when `source` is empty.
std::string ChooseFilter(const std::string& source, const vq::config::DriverConfig& config);

// Removes the last "orientation-requested=N" (of the first line that has one) and the one
// character after it, in linear time. Returns 1 with the new option string when one was found,
// 0 when not (newOptions untouched).
int RemoveOrientation(const char* options, std::string& newOptions);

// Chooses the converter for the PPD named by $PPD and prepares its option string. Returns the
// conversion mode (1: use `newOptions`, 0: use the job's option string) or -1 on failure (message
// written).
int PrepFormat(const JobArguments& job, const vq::config::DriverConfig& config,
               std::string& converterPath, std::string& newOptions);

// Replaces the process by the converter with the job's arguments; returns only on failure.
void ExecuteFilter(const std::string& converterPath, const JobArguments& job,
                   const std::string& newOptions, int mode);

// Copies everything from `fd` into a new CUPS temporary file. When no file could be made, or it
// could not take all the data, `complete` is false, `path` is empty and an error line is written;
// the pipe is still drained so that the converter can finish.
struct SavedFile {
  std::string path;
  bool complete = true;
};
SavedFile SaveToTempFile(int fd);

}  // namespace jobfilter

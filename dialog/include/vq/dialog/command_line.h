// The command line of velmora-print.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

struct CommandLine {
  bool help = false;
  std::string destination;  // -P QUEUE[/INSTANCE]; empty: the default destination
  std::string ppdFile;      // --ppd FILE: show this PPD's options (no queue needed to look)
  OptionList options;       // every -o, in order
  std::vector<std::string> documents;  // empty: standard input
};

// nullopt with a one-line `error` when the arguments cannot be read.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

std::string UsageText();

}  // namespace vq::dialog

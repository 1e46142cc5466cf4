// What the dialog remembers for the user between runs: the last destination printed to and the
// standard settings that are habits rather than properties of one document (collation and
// orientation; copies and page ranges start afresh). Kept in a preference file of the user's
// own, mode 0600.
#pragma once

#include <string>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

struct Remembered {
  std::string destination;  // "QUEUE[/INSTANCE]"; empty: none yet
  OptionList standard;      // as job options ("collate", "orientation-requested")
};

// $XDG_CONFIG_HOME (else ~/.config)/velmora/print-dialog.
std::string RememberedPath();

// What the file at `path` holds; empty when it does not exist or cannot be read.
Remembered LoadRemembered(const std::string& path);

// Stores the destination of a job that was sent and its standard settings. False with `error`.
bool SaveRemembered(const std::string& path, const std::string& destination,
                    const StandardSettings& standard, std::string& error);

}  // namespace vq::dialog

// Host-name helper of the filter.
#pragma once

#include <string>

namespace jobfilter {

// The computer's host name, at most 96 bytes; in UTF-8 mode at most 32 UTF-16 code units.
// Empty when it cannot be read.
std::string getHostName(bool utf8Mode);

}  // namespace jobfilter

// Helpers of the filter: the host name, and job text in the printer's encoding with the filter's
// report when the text is not UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jobfilter {

// The computer's host name, at most 96 bytes; in UTF-8 mode at most 32 UTF-16 code units.
// Empty when it cannot be read.
std::string getHostName(bool utf8Mode);

// UTF-8 job text for the printer, cut after `size - 1` bytes: in Shift_JIS (JIS X 0213), or in
// UTF-8 without characters outside the Basic Multilingual Plane (see vq/text.h). Text that is not
// UTF-8 gives "CFStringCreateWithCString fail" on standard error and an empty result.
std::string ConvertUTF8ToEncoding(std::string_view utf8, std::size_t size);
std::string ConvertUTF8ToEncodingForUTF8(std::string_view utf8, std::size_t size);

}  // namespace jobfilter

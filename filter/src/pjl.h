// The PJL envelope of the job stream: the opening with its comments and job attributes, the
// language switch, and the trailer with the job-information comments.
#pragma once

#include <string>
#include <string_view>

#include "print_options.h"

namespace jobfilter {

inline constexpr std::string_view kUEL = "\x1b%-12345X";
inline constexpr std::size_t kCommentLineMax = 254;
inline constexpr std::size_t kAttributeLineMax = 2047;

// Removes the bytes that would end or break a PJL line or its quoted value: CR, LF and '"', and
// ESC, which could start a Universal Exit Language inside the value.
std::string PJLSafeValue(std::string_view value);

// "@PJL COMMENT <text>\n", cut to 254 bytes with its line end.
void PutPJLComment(std::string_view text);
// "@PJL COMMENT <block> <name>=<value>\n".
void MakePJLJobInfoCommand(std::string_view block, std::string_view name, std::string_view value);
// "@PJL SET JOBATTR=\"@<name>=<value>\"\n", cut to 2047 bytes with its closing quote and line end.
void MakePJLCommand(std::string_view kind, std::string_view name, std::string_view value);

// Stage 3: header, the two comments, the job-attribute block, the language switch.
int OutputXPJLCommand(const PrintOptions& options);
// Stage 6: the trailer, ending with "@PJL EOJ\n".
void OutputXPJLTrailer(const PrintOptions& options);

}  // namespace jobfilter

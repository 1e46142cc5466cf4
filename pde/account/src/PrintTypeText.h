// Text rules of the Print Type panel: the printer's width of a user ID or document name, the "[n]"
// placeholder of the messages, the passcode mask and resource names taken from the PPD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// Width of a text as the printer counts it: 1 for each UTF-16 unit that encodes to exactly one
// byte in ISO Latin-1 (`latin1`, OPS PDF driver mode) or in Shift_JIS, 2 for any other.
// Invalid UTF-8 counts as too wide to pass any limit.
int PrinterTextWidth(std::string_view utf8, bool latin1);

// `text` with its first "[n]" replaced by `value`; nullopt when there is no "[n]". The message
// texts come from the string tables and are never used as formats.
std::optional<std::string> ReplacePlaceholder(std::string_view text, std::string_view value);

// The passcode mask: one halfwidth katakana middle dot (U+FF65) per unit of width.
std::string PasscodeMask(int width);

// True when the dialog runs with a Western application text encoding (the user's language is not
// Japanese); the user ID and document name then take ASCII only.
bool ApplicationUsesRomanEncoding();

// Parses a whole decimal number of at most `maxDigits` digits; nullopt for anything else.
std::optional<int> ParseDigits(std::string_view text, std::size_t maxDigits);

VQ_PDE_END

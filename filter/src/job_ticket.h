// The XML print job ticket (PwgPrintJobTicket) written between the PJL language switch and the
// PDF: one element per line with fixed indentation.
#pragma once

#include <string>
#include <string_view>

#include "print_options.h"

namespace jobfilter {

inline constexpr std::size_t kTicketLineMax = 254;

// Escapes the XML special characters of `value`, drops what XML 1.0 text cannot carry (control
// characters but tab, broken UTF-8, U+FFFE, U+FFFF and the other non-characters), and returns the
// element line "<indent><tag>value</tag>\n", its value cut on an entity or character boundary so
// that the line stays within 254 bytes.
std::string TicketElementLine(std::string_view indent, std::string_view tag,
                              std::string_view value);

// Stage 4: writes the whole ticket; returns 1.
int OutputPrintTicketCommand(const PrintOptions& options);

}  // namespace jobfilter

// Reads a printer job stream as the printer would and checks its structure: PJL opening, job
// attributes (with the digests of the "U" values), render mode, language switch, job ticket, PDF
// and trailer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jobstream {

struct Attribute {
  std::string code;
  std::string value;  // bytes as sent
};

struct Report {
  std::vector<Attribute> attributes;                        // in stream order
  std::map<std::string, std::string> secrets;               // JOEP/ACEP opened with --key
  std::string renderMode;                                   // COLOR or GRAYSCALE
  std::vector<std::pair<std::string, std::string>> ticket;  // element path -> text, in order
  std::size_t pdfLength = 0;
  int pdfPages = 0;
  std::vector<std::pair<std::string, std::string>> trailer;  // PRINTJOBINFO name -> value

  bool Has(std::string_view code) const;
  // The value of an attribute ("" when absent).
  std::string Attr(std::string_view code) const;
  // The text part of a "U" value (before the tab).
  std::string UText(std::string_view code) const;
  bool HasTicket(std::string_view path) const;
  // The first value of a ticket element path ("" when absent) and all of them.
  std::string Ticket(std::string_view path) const;
  std::vector<std::string> TicketAll(std::string_view path) const;
  std::string Trailer(std::string_view name) const;
};

struct Result {
  bool ok = false;
  std::string defect;  // the first defect found
  Report report;
};

// Checks `stream`; with a private key (PEM text) the passwords JOEP and ACEP are opened.
Result Inspect(std::string_view stream, std::optional<std::string> privateKeyPem = std::nullopt);

// The report as one JSON object, or as readable text.
std::string ToJson(const Result& result);
std::string ToText(const Result& result);

}  // namespace jobstream

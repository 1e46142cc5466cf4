// Resource names taken from PPDs and string tables.
#include "pde/ResourceNames.h"

#include <algorithm>

VQ_PDE_BEGIN

bool IsSafeResourceName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string GetAppResourceName(const char* name, int part) {
  if (name == nullptr) return {};
  const std::string_view text = name;
  const auto hyphen = text.find('-');
  std::string_view piece;
  if (part == 0) {
    piece = text.substr(0, hyphen);
  } else if (part == 1 && hyphen != std::string_view::npos) {
    piece = text.substr(hyphen + 1);
  }
  return std::string(piece.substr(0, 254));
}

std::string GetAppResourceNameNS(const char* name, int part) {
  return GetAppResourceName(name, part);
}

std::string GetAppFullResourceName(std::string_view name, int part, std::string_view prefix0,
                                   std::string_view prefix1) {
  std::string full;
  if (part == 0) full = prefix0;
  if (part == 1) full = prefix1;
  full += name;
  return full;
}

VQ_PDE_END

// Resource names taken from PPDs and string tables.
#pragma once

#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// A resource name taken from a PPD or a string table (a layout, a help page, a string table) may
// hold only letters, digits, "_" and "-": anything else is treated as absent.
bool IsSafeResourceName(std::string_view name);
// Part 0: text before the first "-"; part 1: text after it; other parts: empty.
std::string GetAppResourceName(const char* name, int part);
std::string GetAppResourceNameNS(const char* name, int part);
std::string GetAppFullResourceName(std::string_view name, int part, std::string_view prefix0,
                                   std::string_view prefix1);

VQ_PDE_END

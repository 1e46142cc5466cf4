// Millimetres, inches and points.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pde/namespace.h"

VQ_PDE_BEGIN

inline constexpr double UnitsPerInch = 72.0;

// Tenths of a millimetre from "12.5" style text; 0 for null.
int GetMillimetreFromStr(const char* str);
// Millimetres to inches with two decimals ("25.4" gives "1.00"); nullopt for null.
std::optional<std::string> TransformMillimetreToInches(const char* str);
// Points to millimetres (type 1) or inches (type 0) in units of 10^-decimals; the digits with a
// point before the last `decimals` go to `out` when given. -1 for another type.
int TransformPointByType(std::span<char> out, double points, int decimals, int type);

VQ_PDE_END

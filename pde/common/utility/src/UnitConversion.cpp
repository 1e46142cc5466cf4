// Millimetres, inches and points.
#include "pde/UnitConversion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

VQ_PDE_BEGIN

int GetMillimetreFromStr(const char* str) {
  if (str == nullptr) return 0;
  std::string text = str;
  const auto point = text.find('.');
  if (point == std::string::npos)
    return static_cast<int>(std::min(std::atoll(str) * 10, (long long)INT_MAX));
  text.erase(point, 1);
  return std::atoi(text.c_str());
}

std::optional<std::string> TransformMillimetreToInches(const char* str) {
  if (str == nullptr) return std::nullopt;
  const int tenths = GetMillimetreFromStr(str);
  const long hundredths = std::lround(tenths / 2.54);
  const long magnitude = hundredths < 0 ? -hundredths : hundredths;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%ld.%ld%ld", hundredths < 0 ? "-" : "", magnitude / 100,
                (magnitude / 10) % 10, magnitude % 10);
  return std::string(buffer);
}

int TransformPointByType(std::span<char> out, double points, int decimals, int type) {
  if (decimals < 0 || decimals > 6) return -1;
  const double scale = std::pow(10.0, decimals);
  long long value;
  if (type == 1) {
    // Millimetres, rounded to the nearest multiple of ten.
    const long long raw = static_cast<long long>(points * scale * 25.4 / UnitsPerInch + 5);
    value = raw / 10 * 10;
  } else if (type == 0) {
    value = static_cast<long long>(points * scale / UnitsPerInch + 0.5);
  } else {
    return -1;
  }
  if (!out.empty()) {
    const std::string digits = std::to_string(value);
    const auto places = static_cast<std::size_t>(decimals);
    std::string text;
    if (places == 0) {
      text = digits;
    } else if (digits.size() > places) {
      text.append(digits, 0, digits.size() - places).append(1, '.');
      text.append(digits, digits.size() - places, places);
    } else {
      // No leading zero before the point.
      text.append(1, '.').append(places - digits.size(), '0').append(digits);
    }
    const std::size_t n = std::min(text.size(), out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(value);
}

VQ_PDE_END

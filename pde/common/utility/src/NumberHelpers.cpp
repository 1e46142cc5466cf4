// Number helpers.
#include "pde/NumberHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

VQ_PDE_BEGIN

int GetIntegerLength(long long value) { return static_cast<int>(std::to_string(value).size()); }

void filterHeadZero(char* str) {
  if (str == nullptr) return;
  std::size_t zeros = 0;
  while (str[zeros] == '0') ++zeros;
  if (zeros > 0) std::memmove(str, str + zeros, std::strlen(str + zeros) + 1);
}

void ConvertIntToFloatStr(const int* tenths, char* out, std::size_t len) {
  if (tenths == nullptr || out == nullptr || len == 0) return;
  const long long v = *tenths;
  const long long magnitude = v < 0 ? -v : v;
  std::snprintf(out, len, "%s%lld.%lld", v < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

int ConvertFloatStrToInt(const char* str) {
  if (str == nullptr) return 0;
  const std::string_view text = str;
  const auto point = text.find('.');
  long long value = 0;
  auto digitsOf = [](std::string_view s) {
    long long v = 0;
    for (char c : s) {
      if (c >= '0' && c <= '9') v = std::min(v * 10 + (c - '0'), static_cast<long long>(INT_MAX));
    }
    return v;
  };
  if (point == std::string_view::npos) {
    value = digitsOf(text) * 10;
  } else {
    // One digit after the point gives tenths; more digits are kept as they stand.
    value = digitsOf(std::string(text.substr(0, point)) + std::string(text.substr(point + 1)));
    if (text.size() - point - 1 == 0) value *= 10;
  }
  value = std::min(value, static_cast<long long>(INT_MAX));
  // The digits are read without their sign, which a leading minus gives back.
  const auto first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '-' ? static_cast<int>(-value)
                                                               : static_cast<int>(value);
}

void WriteDword(std::uint8_t* buf, std::uint32_t value) {
  if (buf == nullptr) return;
  for (int i = 0; i < 4; ++i) buf[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteWord(std::uint8_t* buf, std::uint16_t value) {
  if (buf == nullptr) return;
  buf[0] = static_cast<std::uint8_t>(value);
  buf[1] = static_cast<std::uint8_t>(value >> 8);
}

VQ_PDE_END
